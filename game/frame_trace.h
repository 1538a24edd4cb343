// The per-frame trace: one line of the game's state after the last step of every frame.
#pragma once
#include <string>

// Opens the trace file (false with the reason in error when it cannot be written).
bool OpenFrameTrace(const std::string& path, std::string& error);
void CloseFrameTrace();
// Writes out what the trace's buffer holds, for a trace read while the run goes on.
void FlushFrameTrace();
// Called by the frame loop after its last step; does nothing while no trace is open.
void WriteFrameTrace();
