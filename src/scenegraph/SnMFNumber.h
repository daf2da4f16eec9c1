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
    static constexpr int fieldClass = 7, sfFieldClass = 6, binaryKind = 1;
    static constexpr const char* getFormat = "%g";
};

class SnMFDouble : public SnMFValue<SnMFDouble, SnSFDouble, double, NumericArray<double>> {
    RT_DECLARE_TYPE(SnMFDouble);

public:
    using SnMFValue::SnMFValue;
    static constexpr int fieldClass = 34, sfFieldClass = 33, binaryKind = 5;
    static constexpr const char* getFormat = "%.16lg";
};

class SnMFTime : public SnMFValue<SnMFTime, SnSFTime, double, NumericArray<double>> {
    RT_DECLARE_TYPE(SnMFTime);

public:
    using SnMFValue::SnMFValue;
    static constexpr int fieldClass = 25, sfFieldClass = 3, binaryKind = 5;
    static constexpr const char* getFormat = "%.16g";
};

// Written only: a reading stream reads nothing. No binary runs (SnMFInt32 takes them).
class SnMFLong : public SnMFValue<SnMFLong, SnSFLong, int32_t, NumericArray<int32_t>> {
    RT_DECLARE_TYPE(SnMFLong);

public:
    using SnMFValue::SnMFValue;
    static constexpr int fieldClass = 24, sfFieldClass = 23, binaryKind = 0;
    static constexpr const char* getFormat = "%d";
    static constexpr bool streamReads = false;
};

class SnMFInt32 : public SnMFLong {
    RT_DECLARE_TYPE(SnMFInt32);

public:
    using SnMFLong::SnMFLong;
    static constexpr int fieldClass = 9, sfFieldClass = 8, binaryKind = 6;

    int getFieldType() const override { return fieldClass; }
    int getSFFieldType() const override { return sfFieldClass; }
    bool readValueListBinary(SnTextParser* parser, int kind, int count) override;
    // Hands out SnSFInt32 elements.
    SnSField* get1Field(int index) override;
};
