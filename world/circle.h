// The world's circle constants: its 2 pi stops short of the true value, and the angles the world
// turns, aims and launches by are formed with these, so results depend on them to the last bit.
#pragma once

inline constexpr double WORLD_PI = 3.14159265358979;
inline constexpr double WORLD_TWO_PI = 6.2831853071794;
