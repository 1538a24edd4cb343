// The game's program-wide state, as the program starts with it.
#pragma once

// Every program-wide value of the game back to its start value: the settings, the game
// state, the pad ring, the block field and the colour chain, the random state, the level
// read position, the text lines and menu items, the sprite table and font, the palette
// dimming and the video library's state. A run starts from here, and so does every test.
void ResetProgramState();
