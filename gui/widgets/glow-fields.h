// The image processing behind the selection halo: square float fields (row
// major, values 0..1) for an antialiased disc, bilinear taps, a four-tap
// downsampling blur, and the weighted pyramid of blurred copies of a disc.
#pragma once

#include <vector>

using GlowField = std::vector<float>;

// An n x n disc of radius r centred in the field, 16 x 16 samples per cell.
GlowField glowDisc(int n, float r);

// Bilinear sample of a w x h field; coordinates clamp to the edges and integer
// coordinates address cell centres.
float glowTap(const GlowField& field, int w, int h, float x, float y);

// An ow x oh resample of an sw x sh field with a rotated four-tap grid whose
// reach grows with `spread`.
GlowField glowBlend4(const GlowField& source, int sw, int sh, int ow, int oh, float spread);

// A px x px field: the disc blended with ever smaller, blurrier copies of
// itself, weighted by the extent e around one level of the pyramid.
GlowField glowTiers(const GlowField& disc, int n, int px, int e, float s, double dpr);

// The halo's edge: 1 up to 5 px inside `radius`, a smooth step down to 0 at it.
double glowFalloff(double radius, double distance);
