/*
 * Binds point types to the shared SnSFValue body: a class here supplies its value type, class
 * code, print format and string capacity, while the base reads, prints, assigns and notifies. No
 * class here overrides setKeepsOnFail, so a short text still changes the field: set("1 2") on a
 * three-component vector stores what was scanned, notifies and returns false.
 */
#pragma once
// The vector single-value fields: SnSFVec2f, SnSFVec3f, SnSFVec4f, SnSFVec2d, SnSFVec3d,
// SnSFVec4d and SnSFColorRGBA. Components are never range-checked. SnSFColor, which interpolates
// in HSV space, is in SnSFColor.h.

#include "scenegraph/SnSFValue.h"

class SnSFVec2f : public SnSFValue<SnSFVec2f, Point2d<float>> {
    RT_DECLARE_TYPE(SnSFVec2f);

public:
    SnSFVec2f() = default;
    SnSFVec2f(float x, float y) : SnSFValue(Point2d<float>(x, y)) { }

    static constexpr SnFieldClass fieldClass = SnSFVec2fClass;
    // %g keeps six significant digits, so 0.1234567 prints as 0.123457 and the printed text may
    // not give back the same float.
    static constexpr const char* getFormat = "%g %g";
    static constexpr int getCapacity = 162;
};

class SnSFVec3f : public SnSFValue<SnSFVec3f, Point3<float>> {
    RT_DECLARE_TYPE(SnSFVec3f);

public:
    SnSFVec3f() = default;
    // Construction stores the components directly; unlike setValue it neither clears default nor
    // notifies.
    SnSFVec3f(float x, float y, float z) : SnSFValue(Point3<float>(x, y, z)) { }

    static constexpr SnFieldClass fieldClass = SnSFVec3fClass;
    static constexpr const char* getFormat = "%g %g %g";
    static constexpr int getCapacity = 244;
};

class SnSFVec4f : public SnSFValue<SnSFVec4f, Point4<float>> {
    RT_DECLARE_TYPE(SnSFVec4f);

public:
    SnSFVec4f() = default;
    SnSFVec4f(float x, float y, float z, float w) : SnSFValue(Point4<float>(x, y, z, w)) { }

    static constexpr SnFieldClass fieldClass = SnSFVec4fClass;
    static constexpr const char* getFormat = "%g %g %g %g";
    static constexpr int getCapacity = 325;
};

class SnSFVec2d : public SnSFValue<SnSFVec2d, Point2d<double>> {
    RT_DECLARE_TYPE(SnSFVec2d);

public:
    SnSFVec2d() = default;
    SnSFVec2d(double x, double y) : SnSFValue(Point2d<double>(x, y)) { }

    static constexpr SnFieldClass fieldClass = SnSFVec2dClass;
    static constexpr const char* getFormat = "%.16lg %.16lg ";
    static constexpr int getCapacity = 164;
};

class SnSFVec3d : public SnSFValue<SnSFVec3d, Point3<double>> {
    RT_DECLARE_TYPE(SnSFVec3d);

public:
    SnSFVec3d() = default;
    SnSFVec3d(double x, double y, double z) : SnSFValue(Point3<double>(x, y, z)) { }

    static constexpr SnFieldClass fieldClass = SnSFVec3dClass;
    // Sixteen significant digits print 0.1 as 0.1, but some doubles need seventeen: the sum 0.1 +
    // 0.2 comes out as 0.3.
    static constexpr const char* getFormat = "%.16lg %.16lg %.16lg";
    static constexpr int getCapacity = 244;
};

class SnSFVec4d : public SnSFValue<SnSFVec4d, Point4<double>> {
    RT_DECLARE_TYPE(SnSFVec4d);

public:
    SnSFVec4d() = default;
    SnSFVec4d(double x, double y, double z, double w) : SnSFValue(Point4<double>(x, y, z, w)) { }

    static constexpr SnFieldClass fieldClass = SnSFVec4dClass;
    static constexpr const char* getFormat = "%.16lg %.16lg %.16lg %.16lg";
    static constexpr int getCapacity = 325;
};

// Red, green, blue, alpha; a new one is fully transparent black.
class SnSFColorRGBA : public SnSFValue<SnSFColorRGBA, Point4<float>> {
    RT_DECLARE_TYPE(SnSFColorRGBA);

public:
    SnSFColorRGBA() = default;

    // Its own code tells a colour from SnSFVec4f, which has the same value type, format and
    // capacity.
    static constexpr SnFieldClass fieldClass = SnSFColorRGBAClass;
    static constexpr const char* getFormat = "%g %g %g %g";
    static constexpr int getCapacity = 325;
};
