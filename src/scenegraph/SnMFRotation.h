#pragma once
// SnMFRotation: a list of axis-angle rotations; binary runs carry kind 3 with 16 bytes a value.

#include "scenegraph/SnMFValue.h"
#include "scenegraph/SnSFRotation.h"

class SnMFRotation
    : public SnMFValue<SnMFRotation, SnSFRotation, Rotation, NumericArray<Rotation>> {
    RT_DECLARE_TYPE(SnMFRotation);

public:
    using SnMFValue::SnMFValue;
    static constexpr SnFieldClass fieldClass = SnMFRotationClass, sfFieldClass = SnSFRotationClass;
    static constexpr int binaryKind = 3;
    static constexpr const char* getFormat = "%g %g %g %g";

    // Spherical interpolation from *from to *to by t (no extra spins); the first weight is unused.
    static void Interpolate(Rotation* out, const Rotation* from, float, const Rotation* to, float t)
    {
        *out = SnInterpolateRotation(*from, *to, t);
    }
};
