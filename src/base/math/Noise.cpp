#include "base/math/Noise.h"

#include <cmath>
#include <limits>
#include <random>

namespace {

constexpr int kB = 256;
constexpr int kMask = 255;
constexpr int kWeights = 32;

struct NoiseTables {
    int p[kB + kB + 2];
    float g1[kB + kB + 2];
    Point3<float> g3[kB + kB + 2];

    NoiseTables()
    {
        // A generator of our own with a fixed seed: the tables do not depend on, or disturb,
        // anyone else's use of the C library's shared generator.
        std::mt19937 gen(0x4f72766e);
        auto draw = [&gen]() { return static_cast<int>(gen() & 0x7fffffff); };
        auto gradient = [&draw]() { return static_cast<float>(draw() % (kB + kB) - kB) / kB; };

        for (int i = 0; i < kB; ++i) {
            p[i] = i;
            g1[i] = gradient();
            gradient();  // the unused two-dimensional table keeps the draw order
            gradient();
            g3[i] = Point3<float>(gradient(), gradient(), gradient());
            g3[i].Normalize();
        }
        for (int i = kB - 1; i > 0; --i)
            std::swap(p[i], p[draw() % kB]);
        for (int i = 0; i < kB + 2; ++i) {
            p[kB + i] = p[i];
            g1[kB + i] = g1[i];
            g3[kB + i] = g3[i];
        }
    }
};

const NoiseTables& Tables()
{
    static const NoiseTables tables;
    return tables;
}

// The lattice cell of one coordinate and the offsets into it.
struct Lattice {
    int b0, b1;
    float r0, r1;

    explicit Lattice(float c)
    {
        float t = c + 4096;
        if (!std::isfinite(t))
            t = 0;
        // Far from the origin floats have no fraction left; fold into range so the
        // integer conversion stays defined, keeping the cell index modulo 256.
        if (std::fabs(t) >= 1 << 30) {
            t = std::fmod(t, static_cast<float>(kB));
            if (t < 0)
                t += kB;
        }
        const int it = static_cast<int>(t);
        b0 = it & kMask;
        b1 = (b0 + 1) & kMask;
        r0 = t - it;
        r1 = r0 - 1;
    }
};

inline float SCurve(float r)
{
    return r * r * (3 - 2 * r);
}
inline float Lerp(float s, float a, float b)
{
    return a + s * (b - a);
}
inline float At(const Point3<float>& g, float rx, float ry, float rz)
{
    return rx * g.x + ry * g.y + rz * g.z;
}

struct FractalWeights {
    float w[kWeights];
    float lacunarity = 0, H = 0;
    bool stale = true;

    const float* For(float H_, float lacunarity_)
    {
        if (stale || lacunarity_ != lacunarity || H_ != H) {
            for (int k = 0; k < kWeights; ++k)
                w[k] = std::pow(lacunarity_, -k * H_);
            lacunarity = lacunarity_;
            H = H_;
            stale = false;
        }
        return w;
    }
};

}  // namespace

void initNoiseRandom()
{
    Tables();
}

float Noise1(float x)
{
    const NoiseTables& T = Tables();
    Lattice l(x);
    float u = l.r0 * T.g1[T.p[l.b0]];
    float v = l.r1 * T.g1[T.p[l.b1]];
    return Lerp(SCurve(l.r0), u, v);
}

float Noise3(const float* v, NoiseStitchInfo*)
{
    const NoiseTables& T = Tables();
    const int* p = T.p;
    const Point3<float>* g = T.g3;
    Lattice lx(v[0]), ly(v[1]), lz(v[2]);

    const int i = p[lx.b0], j = p[lx.b1];
    const int b00 = p[i + ly.b0], b10 = p[j + ly.b0], b01 = p[i + ly.b1], b11 = p[j + ly.b1];
    const float sx = SCurve(lx.r0), sy = SCurve(ly.r0), sz = SCurve(lz.r0);

    float a =
        Lerp(sx, At(g[b00 + lz.b0], lx.r0, ly.r0, lz.r0), At(g[b10 + lz.b0], lx.r1, ly.r0, lz.r0));
    float b =
        Lerp(sx, At(g[b01 + lz.b0], lx.r0, ly.r1, lz.r0), At(g[b11 + lz.b0], lx.r1, ly.r1, lz.r0));
    const float c = Lerp(sy, a, b);

    a = Lerp(sx, At(g[b00 + lz.b1], lx.r0, ly.r0, lz.r1), At(g[b10 + lz.b1], lx.r1, ly.r0, lz.r1));
    b = Lerp(sx, At(g[b01 + lz.b1], lx.r0, ly.r1, lz.r1), At(g[b11 + lz.b1], lx.r1, ly.r1, lz.r1));
    const float d = Lerp(sy, a, b);

    return Lerp(sz, c, d);
}

float turbulence(const float* v, float freq)
{
    // An infinite frequency would never halve down to 1.
    if (freq > std::numeric_limits<float>::max())
        freq = std::numeric_limits<float>::max();
    float sum = 0;
    for (; freq >= 1; freq /= 2) {
        const float fv[3] = {freq * v[0], freq * v[1], freq * v[2]};
        sum += std::fabs(Noise3(fv)) / freq;
    }
    return sum;
}

float turbulence(const Point3<float>& point, float H, float lacunarity, float octaves,
                 NoiseStitchInfo*)
{
    // Weights are cached per thread so concurrent callers cannot see a half-built table.
    thread_local FractalWeights weights;
    const float* w = weights.For(H, lacunarity);

    // The weight table bounds the octave count; no count at all gives 0.
    if (!(octaves > 0))
        return 0;
    if (octaves > kWeights)
        octaves = kWeights;

    Point3<float> p = point;
    const int n = static_cast<int>(octaves);
    float sum = 0;
    for (int i = 0; i < n; ++i) {
        const float v[3] = {p.x, p.y, p.z};
        sum += std::fabs(Noise3(v) * w[i]);
        p *= lacunarity;
    }
    const float r = octaves - n;
    if (r != 0) {
        const float v[3] = {p.x, p.y, p.z};
        sum += std::fabs(Noise3(v) * r * w[n]);
    }
    return sum;
}
