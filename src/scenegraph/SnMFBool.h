#pragma once
// SnMFBool: a list of booleans, read with the words of SnSFBool and written TRUE / FALSE (true /
// false in XML).

#include "base/Array.h"
#include "scenegraph/MF.h"
#include "scenegraph/SnSFBool.h"

class SnMFBool : public MF<SnSFBool, bool, Array<bool>> {
    RT_DECLARE_TYPE(SnMFBool);

public:
    using MF::MF;

    SnFieldClass getFieldType() const override { return SnMFBoolClass; }
    SnFieldClass getSFFieldType() const override { return SnSFBoolClass; }
    bool read1Value(SnTextParser* parser, int index) override;
    int io1Value(AStream& s, int index) override;
    bool get1String(GString& text, int index) const override;
    // Only a word SnSFBool accepts changes the element and notifies.
    bool set1String(const char* text, int index) override;
};
