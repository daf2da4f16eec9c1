#pragma once
// Rotation: the axis-angle form that scene files and rotation fields store.
// The axis need not have unit length; conversions normalise it.

#include "base/Array.h"
#include "base/GString.h"
#include "base/math/Quaternation.h"

struct Rotation {
    float x, y, z;  // axis
    float angle;    // radians

    // A new rotation is the zero turn about (0, 0, 1).
    Rotation() : x(0), y(0), z(1), angle(0) { }
    Rotation(float ax, float ay, float az, float a) : x(ax), y(ay), z(az), angle(a) { }

    void set(const Quaternation& q);
    void get(Quaternation& q) const;

    // Reads four numbers separated by white space, independent of the process locale.
    // True when all four were read; values not reached keep their old contents.
    bool set(const char* text);
    // Writes the four numbers as "%g %g %g %g" in the "C" locale; true when something was written.
    bool get(GStringT<char>& text) const;

    friend bool operator==(const Rotation& a, const Rotation& b)
    {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.angle == b.angle;
    }
    friend bool operator!=(const Rotation& a, const Rotation& b) { return !(a == b); }
};

// New array elements start as the zero turn about (0, 0, 1).
template <> struct ArrayInitial<Rotation> {
    static void Fill(Rotation* first, int n)
    {
        for (int i = 0; i < n; ++i)
            first[i] = Rotation();
    }
};
