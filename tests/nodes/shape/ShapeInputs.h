#pragma once
// Property nodes filled with simple values for the geometry node tests.

#include "base/math/Point3.h"
#include "nodes/shape/SnColor.h"

// n colours running from red towards orange.
inline SnColor* colours(int n)
{
    auto* c = new SnColor;
    for (int i = 0; i < n; ++i)
        c->color.editValues().Append(Point3<float>(1, float(i) / 8, 0));
    return c;
}
