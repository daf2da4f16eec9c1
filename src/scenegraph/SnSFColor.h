#pragma once
// SnSFColor: an RGB colour field (components not range-checked), interpolated in HSV space, and
// the HSV conversions that the multi-value colour field and the script colour objects share.

#include "scenegraph/SnSFValue.h"

// rgb (three floats) to hue, saturation and value, all in 0 to 1; grey gives hue 0.
void Rgb2Hsv(const float* rgb, float& h, float& s, float& v);
// The inverse; a hue of 1 is taken as 0. A hue outside 0 to 1 leaves rgb untouched.
void Hsv2Rgb(float h, float s, float v, float* rgb);

// wa * a + wb * b mixed per HSV component (the hue as a plain number, never the short way round
// the colour circle, and kept within 0 to 1), converted back into out.
void SnInterpolateHsv(float* out, const float* a, float wa, const float* b, float wb);

class SnSFColor : public SnSFValue<SnSFColor, Point3<float>> {
    RT_DECLARE_TYPE(SnSFColor);

public:
    SnSFColor() = default;

    static constexpr SnFieldClass fieldClass = SnSFColorClass;
    static constexpr const char* getFormat = "%g %g %g";
    static constexpr int getCapacity = 244;

    static void Interpolate(Point3<float>& out, const Point3<float>& from, const Point3<float>& to,
                            float t);
};
