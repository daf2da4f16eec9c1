#pragma once
// Perlin gradient noise in one and three dimensions, Perlin's turbulence, and a
// fractal sum of octaves with spectral weights.

#include "base/math/Point3.h"

// Stitching record of tiled noise; no caller uses stitching, so only null is passed.
struct NoiseStitchInfo;

// Builds the permutation and gradient tables; the first noise call does it anyway.
void initNoiseRandom();

// Noise at x, in about [-1, 1]; 0 at integer lattice points, repeating every 256 units.
float Noise1(float x);
float Noise3(const float* v, NoiseStitchInfo* stitch = nullptr);

// Sum of |Noise3(f * v)| / f for f = freq, freq / 2, ... down to 1.
float turbulence(const float* v, float freq);

// Fractal sum of |noise| over `octaves` octaves (the fraction weights the last one),
// octave k weighted by lacunarity^(-k * H). At most 32 octaves are summed.
float turbulence(const Point3<float>& p, float H, float lacunarity, float octaves,
                 NoiseStitchInfo* stitch = nullptr);
