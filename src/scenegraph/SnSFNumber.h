#pragma once
// The one-number single-value fields: SnSFFloat, SnSFDouble, SnSFTime (with SnSFTimeAbs, the
// absolute start and stop times of time-dependent nodes), SnSFLong and SnSFInt32 (signed 32-bit).

#include <cstdint>

#include "scenegraph/SnSFValue.h"

class SnSFFloat : public SnSFValue<SnSFFloat, float> {
    RT_DECLARE_TYPE(SnSFFloat);

public:
    SnSFFloat() = default;
    explicit SnSFFloat(float v) : SnSFValue(v) { }

    static constexpr SnFieldClass fieldClass = SnSFFloatClass;
    static constexpr const char* getFormat = "%g";
    static constexpr int getCapacity = 81;
    static constexpr bool setKeepsOnFail = true;
};

class SnSFDouble : public SnSFValue<SnSFDouble, double> {
    RT_DECLARE_TYPE(SnSFDouble);

public:
    SnSFDouble() = default;
    explicit SnSFDouble(double v) : SnSFValue(v) { }

    static constexpr SnFieldClass fieldClass = SnSFDoubleClass;
    static constexpr const char* getFormat = "%.16lg";
    static constexpr int getCapacity = 81;
    static constexpr bool setKeepsOnFail = true;
};

// Seconds; a new time field holds -1 (never).
class SnSFTime : public SnSFValue<SnSFTime, double> {
    RT_DECLARE_TYPE(SnSFTime);

public:
    SnSFTime() : SnSFValue(-1) { }
    explicit SnSFTime(double v) : SnSFValue(v) { }

    static constexpr SnFieldClass fieldClass = SnSFTimeClass;
    static constexpr const char* getFormat = "%.16g";
    static constexpr int getCapacity = 81;
    static constexpr bool setKeepsOnFail = true;
};

// Only its class differs from SnSFTime (it answers SnSFTime's type record); nodes give it 0.
class SnSFTimeAbs : public SnSFTime {
public:
    SnSFTimeAbs() : SnSFTime(0) { }
    explicit SnSFTimeAbs(double v) : SnSFTime(v) { }
};

class SnSFLong : public SnSFValue<SnSFLong, int32_t> {
    RT_DECLARE_TYPE(SnSFLong);

public:
    SnSFLong() = default;
    explicit SnSFLong(int32_t v) : SnSFValue(v) { }

    static constexpr SnFieldClass fieldClass = SnSFLongClass;
    static constexpr const char* getFormat = "%d";
    static constexpr int getCapacity = 21;
};

class SnSFInt32 : public SnSFLong {
    RT_DECLARE_TYPE(SnSFInt32);

public:
    SnSFInt32() = default;
    explicit SnSFInt32(int32_t v) : SnSFLong(v) { }

    static constexpr SnFieldClass fieldClass = SnSFInt32Class;
    SnFieldClass getFieldType() const override { return fieldClass; }
};
