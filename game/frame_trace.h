// The per-frame trace: one line of the game's state after the last step of every frame.
#pragma once
#include <string>

// Opens the trace file (false with the reason in error when it cannot be written). Line by
// line, each frame can be read as soon as it is played; otherwise the trace is written in
// large blocks, as a headless run plays thousands of frames a second.
bool OpenFrameTrace(const std::string& path, std::string& error, bool lineByLine = false);
void CloseFrameTrace();
// Writes out what the trace's buffer holds, for a trace read while the run goes on.
void FlushFrameTrace();
// Called by the frame loop after its last step: counts the frame (the program's traceFrame)
// and, while a trace is open, writes its line.
void WriteFrameTrace();
