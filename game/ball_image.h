// The ball's image on the draw page.
#pragma once

// The ball image centred on (ballX, ballY), clipped to the draw page.
void DrawBall();
