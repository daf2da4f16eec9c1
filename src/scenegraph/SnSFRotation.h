#pragma once
// SnSFRotation: an axis-angle rotation field (axis x, y, z, angle in radians; the axis is not
// normalised). A new one is 0 0 1 0. It interpolates along the great arc between the two
// rotations.

#include "scenegraph/SnSFValue.h"

// Four floats into a rotation from the classic encoding / through a text stream.
bool readValue(SnTextParser* parser, Rotation& r);
bool ioValue(AStream& s, Rotation& r);

// Spherical interpolation from `from` (t = 0) to `to` (t = 1) through quaternions.
Rotation SnInterpolateRotation(const Rotation& from, const Rotation& to, float t);

class SnSFRotation : public SnSFValue<SnSFRotation, Rotation> {
    RT_DECLARE_TYPE(SnSFRotation);

public:
    SnSFRotation() = default;
    SnSFRotation(float x, float y, float z, float angle) : SnSFValue(Rotation(x, y, z, angle)) { }

    static constexpr SnFieldClass fieldClass = SnSFRotationClass;
    static constexpr const char* getFormat = "%g %g %g %g";
    static constexpr int getCapacity = 325;

    SnFieldClass getSFFieldType() const override { return fieldClass; }
    static void Interpolate(Rotation& out, const Rotation& from, const Rotation& to, float t)
    {
        out = SnInterpolateRotation(from, to, t);
    }
};
