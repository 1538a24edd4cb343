// Frames tried ahead with the game's own frame: the program and the machine are taken, the
// frames run under a host of the try's own that presses the try's keys, and everything is put
// back, so the game goes on as if the try had never been played.
#pragma once
#include <functional>

enum class TryEnd {
  stopped,  // afterFrame asked to stop
  message,  // a message screen came up (a lost ball, the field emptied) or the program ended
};

// Runs RunFrame from the state now, frame 0 first. Before frame k the pad's key is
// padKeyAt(k): +1 holds Right, -1 holds Left, 0 holds neither. After frame k, afterFrame(k)
// says whether to go on. A try cannot see a message screen's frames: it ends where one begins.
// Call it only from a keyboard poll of the frame loop's own ReadControls, where the frame
// about to be played is the try's frame 0; the key observer must be off (the script records
// what the player pressed, not what it tried).
TryEnd TryFrames(const std::function<int(int)>& padKeyAt,
                 const std::function<bool(int)>& afterFrame);
