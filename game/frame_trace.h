// The per-frame trace: one line of the game's state after the last step of every frame.
#pragma once
#include <string>

// Opens the trace file (false with the reason in error when it cannot be written). Line by
// line, each frame can be read as soon as it is played; otherwise the trace is written in
// large blocks, as a headless run plays thousands of frames a second. A trace is a stream (it
// may be a FIFO), so it is written in place. A write that fails is said on standard error and
// the trace is closed; with failureEndsProgram it also ends the program with exit code 1.
// A file has one writer: one that another trace holds open (in this process or another) is
// refused, and left as it is.
bool OpenFrameTrace(const std::string& path, std::string& error, bool lineByLine = false,
                    bool failureEndsProgram = false);
// Writes out the buffered lines, all of them whole, and closes the trace; false when a write
// of it failed, now or before (said on standard error once).
bool CloseFrameTrace();
// Writes out what the trace's buffer holds, for a trace read while the run goes on.
void FlushFrameTrace();
// Called by the frame loop after its last step: counts the frame (the program's traceFrame)
// and, while a trace is open, writes its line.
void WriteFrameTrace();
