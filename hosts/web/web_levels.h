// The game's side of the page's level editor: its parser and writer for the sets the page is
// handed, and its block sprites for the editor's grid.
#pragma once

// A run's program (for RunHosted) that reads the four block sprites and the play palette
// with the game's own loaders and hands them to the page as pictures, and the built-in levels
// as a set's text (before any set is played); returns 0.
int HandBlockArtToPage();
