#pragma once
// VsSFNode: the script object of an SFNode field, a script's handle on one scene node or none.
// Its members are the node's fields: reading one gives a script object over the live field (a
// plain number for the scalar types), assigning one sends the value to the node as an event.
// The exec member of an object holding a Script node calls that script's functions.

#include "script/values/VsField.h"

class SnNode;
class SnSFNode;

class VsSFNode : public VsField {
public:
    using VsField::VsField;

    static VsSFNode* newField(SnField* field, Permission permission, int shared);
    // The Browser global: its node is the player of the running Script node, looked up at each
    // use, so that a script holds no reference on its player.
    static VsSFNode* newBrowser();

    SnNode* getNode(VsContext* ctx) const;

    using VsField::assign;
    using VsField::evaluate;
    using VsField::evaluateVar;
    VsValue assign(const VsValue& value, VsContext* ctx) override;
    VsValue assignMember(const GName& name, const VsValue& value, VsContext* ctx) override;
    VsValue evaluateMember(const GName& name, VsContext* ctx) override;
    VsVar* evaluateMemberVar(const GName& name, VsContext* ctx) override;
    VsValue callMember(const GName& name, VsExprList* args, VsContext* ctx) override;
    // new SFNode(), (node or object) or (VRML text of one node).
    VsValue initCall(VsContext* ctx, VsExprList* args) override;

    SnFieldClass getFieldType() const override { return SnSFNodeClass; }
    const char* getFieldTypeName() const override { return "SFNode"; }
    bool evaluateBool(VsContext* ctx) override { return getNode(ctx) != nullptr; }
    bool isEqual(const VsField& other, VsContext* ctx) const override;

    // Runs the node method of that name (getType, getField, toVrmlString ...) into result;
    // false when the name is none of them.
    static bool nodeMethod(SnNode* node, const GName& name, VsExprList* args, VsContext* ctx,
                           VsValue& result);

private:
    bool followsBrowser = false;
    void setNode(VsContext* ctx, SnNode* node);
};

// The Browser object's methods: the SFNode object whose node is the player answers them.
VsValue browserMethodEvaluate(class IScriptBrowser* browser, const GName& name, VsExprList* args,
                              VsContext* ctx);
