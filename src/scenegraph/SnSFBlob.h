#pragma once
// SnSFBlob: a byte-string field; its text forms are Base64.

#include "base/Blob.h"
#include "scenegraph/SnSField.h"

class SnSFBlob : public SnSField {
    RT_DECLARE_TYPE(SnSFBlob);

public:
    SnSFBlob();

    const Blob& getValue() const { return value; }
    Blob& editValue() { return value; }  // no notification

    SnFieldClass getFieldType() const override { return SnSFBlobClass; }
    bool readValue(SnTextParser* parser) override;  // a quoted string of Base64
    int ioValue(AStream& s) override;               // the Base64 text quoted; reading fails
    bool get(GString& text) const override;
    bool set(const char* text) override;  // Base64, decoded
    SnField& operator=(const SnField& other) override;
    SnSFBlob& operator=(const SnSFBlob& other)
    {
        *this = static_cast<const SnField&>(other);
        return *this;
    }
    int InterpolateFrom(SnField* from, SnField* to, float t) override;  // the nearer blob

private:
    Blob value;
};
