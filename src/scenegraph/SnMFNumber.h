/*
 * Describes each numeric list to the shared SnMFValue template through constants: its field
 * classes, its binary kind and its print format. Each class that derives directly from the
 * template passes itself as the first argument, which lets the template look up that class's
 * constants. SnMFInt32 instead builds on SnMFLong and overrides methods where it differs.
 */
#pragma once
// The one-number multi-value fields: SnMFFloat, SnMFDouble, SnMFTime, SnMFLong and SnMFInt32
// (signed 32-bit).

#include <cstdint>

#include "base/Array.h"
#include "scenegraph/SnMFValue.h"
#include "scenegraph/SnSFNumber.h"

class SnMFFloat : public SnMFValue<SnMFFloat, SnSFFloat, float, NumericArray<float>> {
    RT_DECLARE_TYPE(SnMFFloat);

public:
    using SnMFValue::SnMFValue;
    static constexpr SnFieldClass fieldClass = SnMFFloatClass, sfFieldClass = SnSFFloatClass;
    static constexpr int binaryKind = 1;
    // Six significant digits: 0.1234567 prints as 0.123457.
    static constexpr const char* getFormat = "%g";
};

class SnMFDouble : public SnMFValue<SnMFDouble, SnSFDouble, double, NumericArray<double>> {
    RT_DECLARE_TYPE(SnMFDouble);

public:
    using SnMFValue::SnMFValue;
    static constexpr SnFieldClass fieldClass = SnMFDoubleClass, sfFieldClass = SnSFDoubleClass;
    static constexpr int binaryKind = 5;
    // Sixteen significant digits print 0.1 as 0.1, where seventeen would show 0.10000000000000001.
    static constexpr const char* getFormat = "%.16lg";
};

class SnMFTime : public SnMFValue<SnMFTime, SnSFTime, double, NumericArray<double>> {
    RT_DECLARE_TYPE(SnMFTime);

public:
    using SnMFValue::SnMFValue;
    static constexpr SnFieldClass fieldClass = SnMFTimeClass, sfFieldClass = SnSFTimeClass;
    static constexpr int binaryKind = 5;
    static constexpr const char* getFormat = "%.16g";
};

// Written only: a reading stream reads nothing. No binary runs (SnMFInt32 takes them).
class SnMFLong : public SnMFValue<SnMFLong, SnSFLong, int32_t, NumericArray<int32_t>> {
    RT_DECLARE_TYPE(SnMFLong);

public:
    using SnMFValue::SnMFValue;
    static constexpr SnFieldClass fieldClass = SnMFLongClass, sfFieldClass = SnSFLongClass;
    static constexpr int binaryKind = 0;
    static constexpr const char* getFormat = "%d";
    static constexpr bool streamReads = false;
};

// The inherited template was instantiated for SnMFLong, so the constants redeclared here only hide
// the old ones and don't reach it. The overrides below bring them into effect, and a further
// constant would need the same.
class SnMFInt32 : public SnMFLong {
    RT_DECLARE_TYPE(SnMFInt32);

public:
    using SnMFLong::SnMFLong;
    static constexpr SnFieldClass fieldClass = SnMFInt32Class, sfFieldClass = SnSFInt32Class;
    static constexpr int binaryKind = 6;

    SnFieldClass getFieldType() const override { return fieldClass; }
    SnFieldClass getSFFieldType() const override { return sfFieldClass; }
    bool readValueListBinary(SnTextParser* parser, int kind, int count) override;
    // Hands out SnSFInt32 elements.
    SnSField* get1Field(int index) override;
};
