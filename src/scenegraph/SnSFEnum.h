#pragma once
// SnSFEnum: one value out of a set of named integers; SnSFBitMask: a set of named bits. The
// names belong to the field table of the node class that declares the field (the field only
// points at its arrays); fields made by type name have no names.

#include <cstdint>

#include "scenegraph/SnSField.h"

class SnSFEnum : public SnSField {
    RT_DECLARE_TYPE(SnSFEnum);

public:
    SnSFEnum() = default;
    explicit SnSFEnum(int v) : value(v) { }

    int getValue() const { return value; }
    void setValue(int v);  // clears default, notifies

    // The names table, from SnFieldData::getEnumData (not owned).
    void setEnumData(int count, const int* values, const GName* names);
    int getNumEnums() const { return numEnums; }
    // The first entry with the name / the value; -1 when there is none.
    int findName(const GName& name) const;
    int findValue(int v) const;

    SnFieldClass getFieldType() const override { return SnSFEnumClass; }
    // One name; an unknown name is reported (when there is a table) and the value kept.
    bool readValue(SnTextParser* parser) override;
    int ioValue(AStream& s) override;        // the value's name as a token
    bool get(GString& text) const override;  // the value's name, or empty
    // Sets the value of the named entry; without a match keeps the value, still notifies and
    // answers false.
    bool set(const char* text) override;
    SnField& operator=(const SnField& other) override;  // the value only
    SnSFEnum& operator=(const SnSFEnum& other)
    {
        *this = static_cast<const SnField&>(other);
        return *this;
    }
    int InterpolateFrom(SnField* from, SnField* to, float t) override;  // the nearer value

protected:
    int32_t value = 0;
    int32_t numEnums = 0;
    const int* enumValues = nullptr;
    const GName* enumNames = nullptr;
};

// Reads and writes NAME or (NAME|NAME ...); bits without a name are not written.
class SnSFBitMask : public SnSFEnum {
    RT_DECLARE_TYPE(SnSFBitMask);

public:
    SnSFBitMask() = default;

    SnFieldClass getFieldType() const override { return SnSFBitMaskClass; }
    bool readValue(SnTextParser* parser) override;
    int ioValue(AStream& s) override;
    SnField& operator=(const SnField& other) override;
    int InterpolateFrom(SnField* from, SnField* to, float t) override;
};
