// The ball's flight: the walls with their random deflection, the core test, and the
// direction and deflection helpers the blocks and the pad use too.
#pragma once
#include <cstdint>

// The game's pi is 3.14; these are the single-precision values of its two factors.
constexpr float DEG_TO_RAD = static_cast<float>(3.14 / 180.0);
constexpr float RAD_TO_DEG = static_cast<float>(180.0 / 3.14);
constexpr float BALL_SPEED = 4.0f;
// A ball centre at or past a wall is turned back; each wall is 10 pixels inside the screen.
constexpr float LEFT_WALL = 10, RIGHT_WALL = 310;
constexpr float TOP_WALL = 10, BOTTOM_WALL = 230;

// Direction of (x, y) in whole degrees, -90 to 270.
int16_t VectorAngle(float x, float y);
// Speed 4 in the ball's direction turned by a random -spread/2 .. +spread/2 degrees.
void DeflectBall(int16_t spread);
// The ball's velocity for a direction of e whole degrees, at speed 4.
void SetBallDirection(int32_t e);
// Walls, core and then the pad (the per-frame routine).
void UpdateBall();
