#pragma once
// VsSFPath: the script object of an SFPath field, a path of nodes from the scene root down to one
// node. Scripts read its length and nodes by index, replace single nodes, build one from an
// MFNode object and ask for the matrix the whole path accumulates.

#include "script/values/VsField.h"

class VsSFPath : public VsField {
public:
    using VsField::VsField;

    static VsSFPath* newField(SnField* field, Permission permission, int shared);

    using VsField::assign;
    using VsField::evaluate;
    // p[i] = node: replaces the node of an existing element; anything else is ignored.
    VsValue assign(const VsValue& value, int index, VsContext* ctx) override;
    // p[i]: an SFNode object, holding no node outside the path.
    void evaluate(VsValue& out, int index, VsContext* ctx) override;
    VsValue evaluateMember(const GName& name, VsContext* ctx) override;
    // Only getGlobalMatrix; other names answer undefined without a message.
    VsValue callMember(const GName& name, VsExprList* args, VsContext* ctx) override;
    // new SFPath(), (MFNode object) or (SFNode objects, in order).
    VsValue initCall(VsContext* ctx, VsExprList* args) override;

    SnFieldClass getFieldType() const override { return SnSFPathClass; }
    const char* getFieldTypeName() const override { return "SFPath"; }
    int getLength(VsContext* ctx) override;
    // A path is true in a condition, even when empty.
    bool evaluateBool(VsContext*) override { return true; }
};
