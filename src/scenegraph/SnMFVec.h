#pragma once
// The vector multi-value fields: SnMFVec2f, SnMFVec3f, SnMFVec4f, SnMFVec2d, SnMFVec3d,
// SnMFColorRGBA. SnMFColor is in SnMFColor.h.

#include "base/math/BBox3.h"
#include "base/math/PointArray.h"
#include "scenegraph/SnMFValue.h"
#include "scenegraph/SnSFVec.h"

class SnMFVec2f : public SnMFValue<SnMFVec2f, SnSFVec2f, Point2d<float>, Point2Array> {
    RT_DECLARE_TYPE(SnMFVec2f);

public:
    using SnMFValue::SnMFValue;
    static constexpr SnFieldClass fieldClass = SnMFVec2fClass, sfFieldClass = SnSFVec2fClass;
    static constexpr int binaryKind = 2;
    static constexpr const char* getFormat = "%g %g";

    // (x, y, 0) of element index, or of the last element when index is past the end (an empty
    // list gives the origin).
    void get1Point(int index, Point3<float>& p) const;
    // points gets one (x, y, 0) per value; answers the count.
    int getPoint(PointArray& points) const;
    // The list takes (x, y) of every point; notifies once; answers the new count.
    int setPoint(const PointArray& points);
};

class SnMFVec3f : public SnMFValue<SnMFVec3f, SnSFVec3f, Point3<float>, PointArray> {
    RT_DECLARE_TYPE(SnMFVec3f);

public:
    using SnMFValue::SnMFValue;
    static constexpr SnFieldClass fieldClass = SnMFVec3fClass, sfFieldClass = SnSFVec3fClass;
    static constexpr int binaryKind = 3;
    static constexpr const char* getFormat = "%.7g %.7g %.7g";

    // The smallest box holding every value; false (box unchanged) for an empty list.
    bool getBBox(BBox3<float>& box) const;
};

class SnMFVec4f
    : public SnMFValue<SnMFVec4f, SnSFVec4f, Point4<float>, NumericArray<Point4<float>>> {
    RT_DECLARE_TYPE(SnMFVec4f);

public:
    using SnMFValue::set1;
    using SnMFValue::SnMFValue;
    static constexpr SnFieldClass fieldClass = SnMFVec4fClass, sfFieldClass = SnSFVec4fClass;
    static constexpr int binaryKind = 4;
    static constexpr const char* getFormat = "%g %g %g %g";

    // Element index becomes (v[0], v[1], v[2], v[3]); notifies whatever the index.
    int set1(int index, const float* v);
};

class SnMFColorRGBA : public SnMFValue<SnMFColorRGBA, SnSFColorRGBA, Point4<float>, Point4Array> {
    RT_DECLARE_TYPE(SnMFColorRGBA);

public:
    using SnMFValue::SnMFValue;
    static constexpr SnFieldClass fieldClass = SnMFColorRGBAClass,
                                  sfFieldClass = SnSFColorRGBAClass;
    static constexpr int binaryKind = 4;
    static constexpr const char* getFormat = "%g %g %g %g";
};

class SnMFVec2d
    : public SnMFValue<SnMFVec2d, SnSFVec2d, Point2d<double>, NumericArray<Point2d<double>>> {
    RT_DECLARE_TYPE(SnMFVec2d);

public:
    using SnMFValue::SnMFValue;
    static constexpr SnFieldClass fieldClass = SnMFVec2dClass, sfFieldClass = SnSFVec2dClass;
    static constexpr int binaryKind = 0;
    static constexpr const char* getFormat = "%.16lg %.16lg";
};

class SnMFVec3d
    : public SnMFValue<SnMFVec3d, SnSFVec3d, Point3<double>, NumericArray<Point3<double>>> {
    RT_DECLARE_TYPE(SnMFVec3d);

public:
    using SnMFValue::SnMFValue;
    static constexpr SnFieldClass fieldClass = SnMFVec3dClass, sfFieldClass = SnSFVec3dClass;
    static constexpr int binaryKind = 5;
    static constexpr const char* getFormat = "%.16lg %.16lg %.16lg";
};
