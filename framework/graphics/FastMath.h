#pragma once

// Quick approximations for motion code where a few thousandths do not matter.
float FastSqrt(float x);
// In [-pi/2, pi/2]; arguments beyond [-1, 1] give the end values.
float FastAsin(float x);
float FastSin(float x);
float FastCos(float x);
