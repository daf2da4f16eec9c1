#pragma once
// VsSFBool: the script object of an SFBool field. Reading it gives the number 1 or 0; assigning
// a number stores TRUE unless it truncates to 0, and notifies the field.

#include "script/values/VsField.h"

class VsSFBool : public VsField {
public:
    using VsField::VsField;

    static VsSFBool* newField(SnField* field, Permission permission, int shared);

    using VsField::assign;
    using VsField::evaluate;
    void evaluate(VsValue& out, VsContext* ctx) override;
    // Undefined, silently, for a read-only object; a copy of value when stored.
    VsValue assign(const VsValue& value, VsContext* ctx) override;
    VsValue initCall(VsContext* ctx, VsExprList* args) override;

    int getFieldType() const override { return 1; }
    const char* getFieldTypeName() const override { return "SFBool"; }
    bool evaluateBool(VsContext* ctx) override;
    bool isEqual(const VsField& other, VsContext* ctx) const override;
};
