#pragma once
// The numeric field values seen as short runs of numbers ("components"): a float, a Point3, a
// Rotation (axis then angle), a Matrix (row by row). The single- and multi-value numeric field
// classes read, write, scan, format and interpolate their values through these helpers, so each
// class only states its formats.
//
// Numbers are converted without touching the process locale: text is scanned with the "C" locale
// object and formatted by GString in the "C" locale.

#include <cstdint>
#include <type_traits>

#include "base/GString.h"
#include "base/math/Matrix.h"
#include "base/math/Point2d.h"
#include "base/math/Point3.h"
#include "base/math/Point4.h"
#include "base/math/Rotation.h"

class AStream;
class SnTextParser;

// SnComponents<V>: Component (float, double or int32_t), count, and access by index.
template <class V> struct SnComponents {
    using Component = V;
    static constexpr int count = 1;
    static Component& at(V& v, int) { return v; }
    static const Component& at(const V& v, int) { return v; }
};

template <class T> struct SnPointComponents {
    using Component = typename T::value_type;
    static constexpr int count = T::kSize;
    static Component& at(T& v, int i) { return v[i]; }
    static const Component& at(const T& v, int i) { return v[i]; }
};
template <class T> struct SnComponents<Point2d<T>> : SnPointComponents<Point2d<T>> {
};
template <class T> struct SnComponents<Point3<T>> : SnPointComponents<Point3<T>> {
};
template <class T> struct SnComponents<Point4<T>> : SnPointComponents<Point4<T>> {
};

template <> struct SnComponents<Rotation> {
    using Component = float;
    static constexpr int count = 4;
    static float& at(Rotation& r, int i)
    {
        return i == 0 ? r.x : i == 1 ? r.y : i == 2 ? r.z : r.angle;
    }
    static const float& at(const Rotation& r, int i) { return at(const_cast<Rotation&>(r), i); }
};

template <> struct SnComponents<Matrix> {
    using Component = float;
    static constexpr int count = 16;
    static float& at(Matrix& m, int i) { return m.m[i / 4][i % 4]; }
    static const float& at(const Matrix& m, int i) { return m.m[i / 4][i % 4]; }
};

// One component through the classic-encoding parser and the text stream.
bool SnReadComponent(SnTextParser* parser, float& c);
bool SnReadComponent(SnTextParser* parser, double& c);
bool SnReadComponent(SnTextParser* parser, int32_t& c);
// Up to maxValues values of perValue components each, read in place (SnTextParser's
// readRunInPlace); answers how many values.
int SnReadComponentsInPlace(SnTextParser* parser, float* c, int perValue, int maxValues);
int SnReadComponentsInPlace(SnTextParser* parser, double* c, int perValue, int maxValues);
int SnReadComponentsInPlace(SnTextParser* parser, int32_t* c, int perValue, int maxValues);
bool SnIoComponent(AStream& s, float& c);
bool SnIoComponent(AStream& s, double& c);
bool SnIoComponent(AStream& s, int32_t& c);

// Scans one number at text (leading white space skipped) in the "C" locale; answers whether one
// was read and moves text past it.
bool SnScanComponent(const char*& text, float& c);
bool SnScanComponent(const char*& text, double& c);
bool SnScanComponent(const char*& text, int32_t& c);

// The text stream as the text-like fields use it: whether it writes, whether it writes XML, a
// token, and a quoted string (escaped for an XML attribute value when the stream writes XML).
bool SnStreamWrites(AStream& s);
bool SnStreamWritesXML(AStream& s);
bool SnWriteToken(AStream& s, const char* token);
bool SnWriteQuoted(AStream& s, const char* text);

// Formats up to 16 numbers with one printf format holding that many conversions, into a string
// given capacity bytes; answers whether anything was formatted. Floats are passed as doubles,
// integers as int.
bool SnFormatNumbers(GString& text, int capacity, const char* format, const double* values, int n);
bool SnFormatNumbers(GString& text, int capacity, const char* format, const int* values, int n);

// Value-level operations built on the above.
template <class V> struct SnValueText {
    using C = SnComponents<V>;
    using Component = typename C::Component;

    // Reads the components in order; stops at the first that fails (earlier ones stay). A value
    // of several is first tried whole in place, in one run, as the lists read theirs.
    static bool read(SnTextParser* parser, V& v)
    {
        if (C::count == 1)
            return SnReadComponent(parser, C::at(v, 0));
        if (SnReadComponentsInPlace(parser, &C::at(v, 0), C::count, 1) == 1)
            return true;
        return readEach(parser, v);
    }
    static bool io(AStream& s, V& v)
    {
        for (int i = 0; i < C::count; ++i)
            if (!SnIoComponent(s, C::at(v, i)))
                return false;
        return true;
    }
    // Scans the components in order straight into v; answers how many were read.
    static int scan(const char* text, V& v)
    {
        if (!text)
            return 0;
        int i = 0;
        while (i < C::count && SnScanComponent(text, C::at(v, i)))
            ++i;
        return i;
    }
    static bool format(GString& text, int capacity, const char* fmt, const V& v)
    {
        using Arg =
            typename std::conditional<std::is_floating_point<Component>::value, double, int>::type;
        Arg args[C::count];
        for (int i = 0; i < C::count; ++i)
            args[i] = Arg(C::at(v, i));
        return SnFormatNumbers(text, capacity, fmt, args, C::count);
    }
    // t * to + (1 - t) * from per component; integers are truncated toward zero.
    static void interpolate(V& out, const V& from, const V& to, float t)
    {
        for (int i = 0; i < C::count; ++i)
            C::at(out, i) = Lerp(C::at(from, i), C::at(to, i), t);
    }

private:
    // Out of line, so that the common read in place keeps no frame of its own.
    __attribute__((noinline)) static bool readEach(SnTextParser* parser, V& v)
    {
        for (int i = 0; i < C::count; ++i)
            if (!SnReadComponent(parser, C::at(v, i)))
                return false;
        return true;
    }
    static float Lerp(float a, float b, float t) { return (1 - t) * a + t * b; }
    static double Lerp(double a, double b, float t) { return (1 - double(t)) * a + double(t) * b; }
    static int32_t Lerp(int32_t a, int32_t b, float t);
};

// Truncation of a floating value into 32 bits that stays defined for out-of-range and NaN input.
int32_t SnTruncToInt32(double v);

template <class V> int32_t SnValueText<V>::Lerp(int32_t a, int32_t b, float t)
{
    return SnTruncToInt32((1 - double(t)) * a + double(t) * b);
}
