#pragma once
// SnSFBool: a boolean field, written TRUE / FALSE (true / false in XML).

#include "scenegraph/SnSField.h"

class SnSFBool : public SnSField {
    RT_DECLARE_TYPE(SnSFBool);

public:
    SnSFBool() = default;
    explicit SnSFBool(bool v) : value(v) { }

    bool getValue() const { return value != 0; }
    void setValue(bool v);  // clears default, notifies

    SnFieldClass getFieldType() const override { return SnSFBoolClass; }
    // 0 or 1, or one of the words TRUE, true, FALSE, false.
    bool readValue(SnTextParser* parser) override;
    int ioValue(AStream& s) override;
    bool get(GString& text) const override;
    // Exactly TRUE, true, FALSE or false; anything else changes and notifies nothing.
    bool set(const char* text) override;
    SnField& operator=(const SnField& other) override;
    SnSFBool& operator=(const SnSFBool& other)
    {
        *this = static_cast<const SnField&>(other);
        return *this;
    }
    // The nearer value; notifies only when the value changes.
    int InterpolateFrom(SnField* from, SnField* to, float t) override;

private:
    unsigned char value = 0;
};
