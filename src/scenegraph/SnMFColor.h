#pragma once
// SnMFColor: a list of RGB colours, with the HSV blend the colour interpolator uses.

#include "base/math/PointArray.h"
#include "scenegraph/SnMFValue.h"
#include "scenegraph/SnSFColor.h"

class SnMFColor : public SnMFValue<SnMFColor, SnSFColor, Point3<float>, PointArray> {
    RT_DECLARE_TYPE(SnMFColor);

public:
    using SnMFValue::SnMFValue;
    static constexpr SnFieldClass fieldClass = SnMFColorClass, sfFieldClass = SnSFColorClass;
    static constexpr int binaryKind = 3;
    static constexpr const char* getFormat = "%g %g %g";

    // wa * a + wb * b mixed in HSV space, the hue as a plain number (red and blue at 0.5 each
    // give green).
    static void InterpolateHsv(float* out, const float* a, float wa, const float* b, float wb)
    {
        SnInterpolateHsv(out, a, wa, b, wb);
    }
};
