// Full-screen pictures onto the draw page.
#pragma once

// Draws a 320 x 240 picture file onto the draw page.
void LoadBackground(const char* fileName);
