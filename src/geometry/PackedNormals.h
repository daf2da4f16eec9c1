#pragma once
// PackedNormals: vertex normals held as three signed 16-bit values each, the form OpenGL reads
// through glNormalPointer(GL_SHORT) as value / 32767. A piece keeps its drawing normals so, at
// half the bytes of floats; readers that need the floats get them back from the shell the piece
// was cut from.

#include "base/Array.h"
#include "base/math/PointArray.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

struct PackedNormal {
    int16_t x, y, z;
};

class PackedNormals {
public:
    // The largest value a unit component takes.
    static constexpr float kScale = 32767.0f;

    // Replaces the values with normals, each component clamped to -1..1 and rounded to the
    // nearest step of 1 / 32767; exactly sized.
    void Pack(PointArray const& normals);
    // n values, exactly sized; the values are left to Set.
    void Resize(int n) { values.Resize(n, false, true); }
    void Set(int i, Point3<float> const& normal) { values[i] = Encode(normal); }
    // The floats the values stand for, as OpenGL reads them.
    void Unpack(PointArray& out) const;
    Point3<float> operator[](int i) const { return Decode(values[i]); }
    static PackedNormal Encode(Point3<float> const& n);
    static Point3<float> Decode(PackedNormal const& n)
    {
        return Point3<float>(float(n.x) / kScale, float(n.y) / kScale, float(n.z) / kScale);
    }
    void Clear() { values = Array<PackedNormal>(); }
    void Relocate() { values.Relocate(); }
    // Shows the same values at block, where the caller copied them (as Array::Borrow).
    void Borrow(PackedNormal* block) { values.Borrow(block, values.getLength(), true); }
    // Shows n values at block, left to Set.
    void Borrow(PackedNormal* block, int n) { values.Borrow(block, n, true); }

    // One component clamped to -1..1 and rounded half away from zero, as lround does, without
    // the library call: the scaled value is at most 32767 in size, so the truncated whole part
    // and the fraction left are both exact. NaN packs as 0.
    static int16_t Component(float c)
    {
        if (!(c == c))
            return 0;
        const float scaled = std::min(1.0f, std::max(-1.0f, c)) * kScale;
        const int whole = int(scaled);
        const float fraction = scaled - float(whole);
        return int16_t(whole + (fraction >= 0.5f) - (fraction <= -0.5f));
    }

    int getLength() const { return values.getLength(); }
    PackedNormal const* getData() const { return values.getData(); }
    size_t ByteCount() const { return sizeof(PackedNormal) * size_t(values.getCapacity()); }

private:
    Array<PackedNormal> values;
};

inline PackedNormal PackedNormals::Encode(Point3<float> const& n)
{
#if defined(__SSE2__)
    // The three components at once, each step the one Component takes: max and min keep
    // their operand order (a NaN lane clamps to -1 and is then cleared), truncation,
    // the fraction left and its rounding masks are exact.
    const __m128 c = _mm_set_ps(0.0f, n.z, n.y, n.x);
    const __m128 ordered = _mm_cmpord_ps(c, c);
    __m128 scaled = _mm_min_ps(_mm_max_ps(c, _mm_set1_ps(-1.0f)), _mm_set1_ps(1.0f));
    scaled = _mm_mul_ps(scaled, _mm_set1_ps(kScale));
    const __m128i whole = _mm_cvttps_epi32(scaled);
    const __m128 fraction = _mm_sub_ps(scaled, _mm_cvtepi32_ps(whole));
    const __m128i up = _mm_castps_si128(_mm_cmpge_ps(fraction, _mm_set1_ps(0.5f)));
    const __m128i down = _mm_castps_si128(_mm_cmple_ps(fraction, _mm_set1_ps(-0.5f)));
    __m128i rounded = _mm_add_epi32(_mm_sub_epi32(whole, up), down);
    rounded = _mm_and_si128(rounded, _mm_castps_si128(ordered));
    const int64_t lanes = _mm_cvtsi128_si64(_mm_packs_epi32(rounded, rounded));
    PackedNormal out;
    std::memcpy(&out, &lanes, sizeof out);
    return out;
#else
    return PackedNormal {Component(n.x), Component(n.y), Component(n.z)};
#endif
}
