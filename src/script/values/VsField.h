#pragma once
// VsField: the base of every script object that stands for one scene field. It is a counted,
// assignable expression: a value refers to it with one reference.
//
// An object either stands for a field of its own (owned, or borrowed when shared) or for an
// interface field of the running Script node, looked up by index on every access. An object
// over a node's field holds that node, so the field outlives every value that refers to it.

#include "base/Ref.h"
#include "scenegraph/SnFieldType.h"
#include "script/VsExpr.h"

class SnField;
class SnNode;

class VsField : public VsVar {
public:
    enum Permission { ReadWrite = 0, ReadOnly = 1 };

    VsField(SnField* field, Permission permission, int shared);
    VsField(int index, Permission permission);
    ~VsField() override;

    // A new script object for a field type code, over field (a new one of the type when null and
    // not shared); null for a type without a script class.
    static VsField* create(SnFieldClass type, Permission permission, SnField* field, int shared);
    // A new script object for a type code standing for the running Script node's field number
    // index; null for a type without a script class.
    static VsField* create(SnFieldClass type, Permission permission, int index);

    // The field behind the object; for an interface-field object, the field of that index of
    // the running Script node (or of node), and null when its type is not this object's.
    SnField* getField(VsContext* ctx) const;
    SnField* getField(SnNode* node) const;
    void setField(SnField* field, int shared);
    // Keeps node alive for as long as the object (the owner of a borrowed field).
    void holdNode(SnNode* node);
    // An object for the same field that no longer depends on the running script: itself, or for
    // an interface-field object a new one over node's field holding node. Values passed from
    // one Script node to another go through it.
    VsField* boundTo(SnNode* node);
    bool isInterfaceField() const { return index >= 0; }

    using VsVar::assign;
    using VsVar::evaluate;
    // The object itself as a value.
    void evaluate(VsValue& out, VsContext* ctx) override;
    VsVar* evaluateVar(VsContext* ctx, VsValue& tmp) override;
    // Sets the field from the value's text.
    VsValue assign(const VsValue& value, VsContext* ctx) override;
    // Indexing and members, for the types that give them no meaning: reported as
    // unimplemented, answering undefined. Each type replaces the ones it defines.
    VsValue assign(const VsValue& value, int index, VsContext* ctx) override;
    void evaluate(VsValue& out, int index, VsContext* ctx) override;
    VsValue assignMember(const GName& name, const VsValue& value, VsContext* ctx) override;
    VsValue evaluateMember(const GName& name, VsContext* ctx) override;
    bool isVsField() const override { return true; }

    virtual SnFieldClass getFieldType() const = 0;
    virtual const char* getFieldTypeName() const = 0;
    virtual int getLength(VsContext* ctx) { return 1; }
    // The truth of the object in a condition; false unless the type gives one.
    virtual bool evaluateBool(VsContext* ctx) { return false; }
    // The script's == for two objects: identity here (the same field); the single-value types
    // compare their values.
    virtual bool isEqual(const VsField& other, VsContext* ctx) const;
    // Whether both objects stand for the same field (or are the same object).
    bool isSameField(const VsField& other, VsContext* ctx) const;
    // The constructor run by new: initializes from the arguments and answers the object.
    virtual VsValue initCall(VsContext* ctx, VsExprList* args);
    // The constructor's step for a single argument: a copy of an object, a text parsed by the
    // field, another object assigned whole, anything else into the first component.
    void mfInitFromOneArg(VsContext* ctx, const VsValue& value, int length);
    // toString and getType; other names are reported as not supported.
    using VsVar::callMember;
    VsValue callMember(const GName& name, VsExprList* args, VsContext* ctx) override;

    Permission permission;
    int shared;

private:
    SnField* field;
    int index;  // -1: the object's own field
    Ref<SnNode> holder;
};

// Makes a field object in value independent of the Script node it was evaluated for.
void vsBindToScript(VsValue& value, SnNode* script);
