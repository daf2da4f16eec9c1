#pragma once
// VsSFString: the script object of an SFString field; string joining in scripts makes new ones.
// Texts are bytes without encoding. Methods never change the object: text results are new
// read-write objects. Results are capped at vsMaxStringLength bytes; a longer one is reported.

#include "script/values/VsField.h"

class SnSFString;

constexpr int vsMaxStringLength = 1 << 26;

class VsSFString : public VsField {
public:
    VsSFString(SnField* field, Permission permission, int shared);
    VsSFString(int index, Permission permission) : VsField(index, permission) { }

    // An object over field with the shared flag, or, without both, one owning a new empty field.
    static VsSFString* newField(SnField* field, Permission permission, int shared);
    // A new read-write object owning a new field holding the text.
    static VsSFString* newString(const char* text, int length);

    const GString* getString(VsContext* ctx) const;  // null without a field

    using VsField::assign;
    using VsField::evaluate;
    // Any value is stored as its text; undefined, silently, for a read-only object.
    VsValue assign(const VsValue& value, VsContext* ctx) override;
    // s[i]: one-character object, or undefined outside the text.
    void evaluate(VsValue& out, int index, VsContext* ctx) override;
    // s[i] = v: the first character of v's text replaces character i.
    VsValue assign(const VsValue& value, int index, VsContext* ctx) override;
    VsValue evaluateMember(const GName& name, VsContext* ctx) override;  // length
    VsValue callMember(const GName& name, VsExprList* args, VsContext* ctx) override;
    // new SFString(), (value) or (format, arguments...) expanding %s and %% only.
    VsValue initCall(VsContext* ctx, VsExprList* args) override;

    int getFieldType() const override { return 14; }
    const char* getFieldTypeName() const override { return "SFString"; }
    bool isEqual(const VsField& other, VsContext* ctx) const override;
    bool evaluateBool(VsContext* ctx) override;  // true when the text is not empty

private:
    void store(VsContext* ctx, const GString& text);  // sets, clears default, notifies
};

// The constructor's formatting: %s takes the next argument's text, %% gives %, every other
// conversion is copied as written. The result is cut to fewer than limit bytes.
void vsFormatStrings(const GString& format, const GString* arguments, int count, int limit,
                     GString& out);
