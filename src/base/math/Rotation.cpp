/*
 * Converts an axis-angle rotation to and from text and quaternions, leaving the quaternion
 * mathematics to Quaternation.
 */
#include "base/math/Rotation.h"

#include <cstdlib>

#include "base/GLocale.h"

void Rotation::set(const Quaternation& q)
{
    q.GetAxisRotation(x, y, z, angle);
}

void Rotation::get(Quaternation& q) const
{
    q.SetAxisRotation(x, y, z, angle);
}

bool Rotation::set(const char* text)
{
    if (!text)
        return false;
    float* const values[4] = {&x, &y, &z, &angle};
    const char* s = text;
    for (float* v : values) {
        char* end = nullptr;
        // With no number left, end stays at s; "0 0 1" therefore fails on the fourth pass, after
        // x, y and z were stored.
        const float f = strtof_l(s, &end, GCLocaleScope::cLocale());
        if (end == s)
            return false;
        *v = f;
        s = end;
    }
    return true;
}

bool Rotation::get(GStringT<char>& text) const
{
    const int n = text.FormatN(324, "%g %g %g %g", x, y, z, angle);
    return n > 0;
}
