/*
 * glowTiers builds the blur: it takes a disc such as glowDisc makes, shrinks it step by step with
 * glowBlend4 and adds the copies up at full size through glowTap. The fields carry no dimensions,
 * so the sizes passed along must match the vector and be at least 1. glowFalloff stands apart and
 * works on distances alone.
 */
#include "gui/widgets/glow-fields.h"

#include <algorithm>
#include <cmath>

GlowField glowDisc(int n, float r)
{
    GlowField field(size_t(n) * size_t(n), 0.0f);
    const float centre = n * 0.5f;
    const float limit = r * r;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            int inside = 0;
            for (int b = 0; b < 16; ++b) {
                const float dy = i + (b + 0.5f) / 16.0f - centre;
                for (int a = 0; a < 16; ++a) {
                    const float dx = j + (a + 0.5f) / 16.0f - centre;
                    if (dx * dx + dy * dy <= limit) ++inside;
                }
            }
            // A cell with 128 of its 256 samples inside gets 0.5.
            field[size_t(i) * n + j] = inside / 256.0f;
        }
    }
    return field;
}

float glowTap(const GlowField& field, int w, int h, float x, float y)
{
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const float tx = x - fx;
    const float ty = y - fy;
    // The fractions are taken before clamping. Past an edge both neighbours become the edge cell:
    // x = -0.5 reads column 0 twice, at half weight each.
    const int x0 = std::clamp(int(fx), 0, w - 1);
    const int x1 = std::clamp(int(fx) + 1, 0, w - 1);
    const int y0 = std::clamp(int(fy), 0, h - 1);
    const int y1 = std::clamp(int(fy) + 1, 0, h - 1);
    const auto at = [&](int row, int col) { return field[size_t(row) * w + col]; };
    return (1 - tx) * (1 - ty) * at(y0, x0) + tx * (1 - ty) * at(y0, x1) + (1 - tx) * ty * at(y1, x0) +
           tx * ty * at(y1, x1);
}

GlowField glowBlend4(const GlowField& source, int sw, int sh, int ow, int oh, float spread)
{
    GlowField out(size_t(ow) * size_t(oh), 0.0f);
    const float gx = (spread + 1) / ow;
    const float gy = (spread + 1) / oh;
    // The offsets come in opposite pairs, so the blur does not shift the picture. With spread 0,
    // going from 64 cells to 32 makes gx two source cells.
    const float offsets[4][2] = {{0.33f * gx, -gy}, {-0.33f * gx, gy}, {-gx, -0.33f * gy}, {gx, 0.33f * gy}};
    for (int i = 0; i < oh; ++i) {
        const float v = (i + 0.5f) / oh;
        for (int j = 0; j < ow; ++j) {
            const float u = (j + 0.5f) / ow;
            float sum = 0;
            for (const auto& offset : offsets)
                sum += glowTap(source, sw, sh, (u + offset[0]) * sw - 0.5f, (v + offset[1]) * sh - 0.5f);
            out[size_t(i) * ow + j] = sum / 4;
        }
    }
    return out;
}

namespace {

// Weights of the pyramid's six possible levels, centred on level m of e.
std::vector<double> tierWeights(int e)
{
    // For e = 64, m is 1.0 and the weights are 0, 0, 0, 0.4, 0.8 and 0.8.
    const double m = 1.2 * std::sqrt(e / 64.0) - 0.2;
    std::vector<double> weights;
    for (int k = 0; k < 6; ++k)
        weights.push_back(std::clamp(1 - 2 * std::abs(m - (0.1 + 0.2 * k)), 0.0, 1.0));
    return weights;
}

} // namespace

GlowField glowTiers(const GlowField& disc, int n, int px, int e, float s, double dpr)
{
    std::vector<GlowField> levels{disc};
    std::vector<int> sizes{px};
    const int extra = e <= 16 ? 3 : (e > 32 ? 5 : 4);
    // n = 40 at dpr 2 gives 48, then 24, 12 and so on. A size of 1 rounds back to 1, so halving
    // never empties a level.
    int f = int(std::lround(std::ceil(n / 16.0) * 8 * dpr));
    for (int k = 0; k < extra; ++k) {
        levels.push_back(glowBlend4(levels.back(), sizes.back(), sizes.back(), f, f, s));
        sizes.push_back(f);
        f = int(std::lround(f * 0.5));
    }
    const std::vector<double> weights = tierWeights(e);
    double total = 0;
    for (double w : weights)
        total += w;

    GlowField out(size_t(px) * size_t(px), 0.0f);
    for (size_t k = 0; k < levels.size(); ++k) {
        // Skipping zero weights also avoids dividing by a total of zero.
        if (weights[k] <= 0) continue;
        const float share = float(weights[k] / total);
        const int size = sizes[k];
        for (int y = 0; y < px; ++y) {
            // Cell centres are mapped by their relative position, so copies of different sizes
            // stay concentric.
            const float sy = (y + 0.5f) / px * size - 0.5f;
            for (int x = 0; x < px; ++x) {
                const float sx = (x + 0.5f) / px * size - 0.5f;
                out[size_t(y) * px + x] += glowTap(levels[k], size, size, sx, sy) * share;
            }
        }
    }
    return out;
}

double glowFalloff(double radius, double distance)
{
    // Radius 20 and distance 17.5 give q = 0.5 and a result of 0.5; at distance 19 the result is
    // 0.104.
    const double q = std::clamp((radius - distance) / 5, 0.0, 1.0);
    return q * q * (3 - 2 * q);
}
