#pragma once
// Large simple faces, as one contour each in their own plane: a plate with square holes reached by
// zero-width bridges, a star and a coastline, which the tessellator takes in well under a second,
// and a comb, which costs it far more when its teeth stand side by side along its sweep (x), also
// with teeth of uneven lengths, and a band wound as a spiral.

#include <cmath>
#include <utility>
#include <vector>

namespace largefaces {

typedef std::vector<std::pair<double, double>> Contour;

// A unit square (0..1) with k × k square holes half a cell wide, one contour: each row of holes is
// reached from the left side by a bridge that runs through the holes' first corners and back.
// 4 + k (5k + 2) corners; area 3/4.
inline Contour Plate(int k)
{
    const double cell = 1.0 / k, side = cell / 2;
    Contour c = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int j = k - 1; j >= 0; --j) {
        const double y = j * cell + cell / 4;
        c.push_back({0, y});
        for (int i = 0; i < k; ++i) {
            const double x = i * cell + cell / 4;
            c.insert(c.end(), {{x, y}, {x, y + side}, {x + side, y + side}, {x + side, y}, {x, y}});
        }
        c.push_back({0, y});
    }
    return c;
}

// n corners alternating between radius 1 and 0.6 about the origin.
inline Contour Star(int n)
{
    Contour c;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n, r = i % 2 ? 0.6 : 1.0;
        c.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return c;
}

// n corners of a smooth outline about the origin (radius 0.65 to 1.35) with a little noise.
inline Contour Coast(int n)
{
    Contour c;
    unsigned seed = 7;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        const double noise = double((seed >> 8) % 2001) / 1000 - 1;
        const double a = 2 * M_PI * i / n;
        const double r = 1 + 0.25 * std::sin(3 * a) + 0.1 * std::sin(7 * a + 1) + 0.004 * noise;
        c.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return c;
}

// n / 4 teeth of height 1 side by side along x, each half its pitch (0.001) wide and open at the
// bottom, closed by a thin bar under them, counter-clockwise; turned a quarter round, the teeth lie
// side by side along y.
inline Contour Comb(int n, bool turned)
{
    const int teeth = (n - 2) / 4;
    const double pitch = 0.001;
    Contour c = {{0, -0.05}, {teeth * pitch, -0.05}};
    for (int k = teeth - 1; k >= 0; --k) {
        const double left = k * pitch, right = left + pitch / 2;
        c.insert(c.end(), {{right, 0}, {right, 1}, {left, 1}, {left, 0}});
    }
    if (turned)
        for (auto& p : c)
            p = {-p.second, p.first};
    return c;
}

// The comb of n corners whose teeth vary in length, between 0.1 and 1 (a fixed random sequence).
inline Contour UnevenComb(int n)
{
    Contour c = Comb(n, false);
    unsigned seed = 7;
    for (size_t k = 2; k + 3 < c.size(); k += 4) {
        seed = seed * 1103515245u + 12345u;
        const double h = 0.1 + 0.9 * double((seed >> 8) % 1000) / 1000;
        c[k + 1].second = c[k + 2].second = h;
    }
    return c;
}

// A band 0.01 wide wound `turns` times round the origin from radius 0.1, its turns 0.02 apart:
// n / 2 corners out along its inner side, then back along its outer one, counter-clockwise.
inline Contour Spiral(int n, int turns)
{
    const int half = n / 2;
    Contour c;
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < half; ++i) {
            const int k = side ? half - 1 - i : i;
            const double a = turns * 2 * M_PI * k / (half - 1);
            const double r = 0.1 + 0.01 * side + 0.02 * a / (2 * M_PI);
            c.push_back({r * std::cos(a), r * std::sin(a)});
        }
    return c;
}

// Twice the signed area of the contour.
inline double TwiceArea(Contour const& c)
{
    double a = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        auto const& [x0, y0] = c[i];
        auto const& [x1, y1] = c[(i + 1) % c.size()];
        a += x0 * y1 - x1 * y0;
    }
    return a;
}

// Whether (x, y) lies inside the contour, counting crossings (the odd rule).
inline bool Inside(Contour const& c, double x, double y)
{
    bool in = false;
    for (size_t i = 0, j = c.size() - 1; i < c.size(); j = i++) {
        auto const& [xi, yi] = c[i];
        auto const& [xj, yj] = c[j];
        if ((yi > y) != (yj > y) && x < xj + (y - yj) * (xi - xj) / (yi - yj))
            in = !in;
    }
    return in;
}

}  // namespace largefaces
