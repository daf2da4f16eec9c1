#pragma once
// VsSFString: the script object of an SFString field; string joining in scripts makes new ones.

#include "script/values/VsField.h"

class SnSFString;

class VsSFString : public VsField {
public:
    VsSFString(SnField* field, Permission permission, int shared);

    // An object over field with the shared flag, or, without both, one owning a new empty field.
    static VsSFString* newField(SnField* field, Permission permission, int shared);
    // A new read-write object owning a new field holding the text.
    static VsSFString* newString(const char* text, int length);

    const GString* getString(VsContext* ctx) const;  // null without a field

    int getFieldType() const override { return 14; }
    const char* getFieldTypeName() const override { return "SFString"; }
    bool evaluateBool(VsContext* ctx) override;  // true when the text is not empty
};
