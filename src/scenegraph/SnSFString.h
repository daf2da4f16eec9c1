#pragma once
// SnSFString: a text field (8-bit, UTF-8 from files, never converted).

#include "scenegraph/SnSField.h"

class SnSFString : public SnSField {
    RT_DECLARE_TYPE(SnSFString);

public:
    SnSFString() = default;

    const GString& getValue() const { return value; }
    GString& editValue() { return value; }  // no notification
    void setValue(const GString& v);        // clears default, notifies

    SnFieldClass getFieldType() const override { return SnSFStringClass; }
    bool readValue(SnTextParser* parser) override;  // one double-quoted string
    int ioValue(AStream& s) override;               // writes a quoted string; reading fails
    bool get(GString& text) const override;
    // Takes the text verbatim (null: empty), also a text inside this field's own buffer.
    bool set(const char* text) override;
    SnField& operator=(const SnField& other) override;
    SnSFString& operator=(const SnSFString& other)
    {
        *this = static_cast<const SnField&>(other);
        return *this;
    }
    int InterpolateFrom(SnField* from, SnField* to, float t) override;  // the nearer text

private:
    GString value;
};
