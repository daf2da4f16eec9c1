#pragma once
// VsSFComponents<F>: the shared body of the script objects whose field is a short run of numbers
// (vectors, colours, rotations). Components are read and written by index and by member name;
// reads out of range give undefined silently; a refused write stores nothing and answers
// undefined (reported only under the error-echo flag, and only by classes that name a message).
// The members are defined in VsSFComponents.cpp for the field classes instantiated there.

#include "scenegraph/SnFieldComponents.h"
#include "script/values/VsField.h"

template <class F> class VsSFComponents : public VsField {
public:
    using Value = typename F::Value;
    using Components = SnComponents<Value>;
    using Component = typename Components::Component;
    static constexpr int count = Components::count;

    using VsField::VsField;

    using VsField::assign;
    using VsField::evaluate;
    void evaluate(VsValue& out, int index, VsContext* ctx) override;
    VsValue assign(const VsValue& value, int index, VsContext* ctx) override;
    VsValue evaluateMember(const GName& name, VsContext* ctx) override;
    VsValue assignMember(const GName& name, const VsValue& value, VsContext* ctx) override;

    int getFieldType() const override { return F::fieldClass; }
    int getLength(VsContext*) override { return count; }
    bool isEqual(const VsField& other, VsContext* ctx) const override;

    F* fieldOf(VsContext* ctx) const { return static_cast<F*>(getField(ctx)); }
    // The value, or the field class's initial value without a field.
    Value valueOf(VsContext* ctx) const
    {
        F* f = fieldOf(ctx);
        return f ? f->getValue() : F().getValue();
    }
    // Stores, clears the default flag and notifies; nothing without a field.
    void store(VsContext* ctx, const Value& v)
    {
        if (F* f = fieldOf(ctx))
            f->setValue(v);
    }

protected:
    // The component a member name stands for; -1 for none.
    virtual int memberIndex(const GName& name) const = 0;
    // "SFVec3f:Bad assignment in %s" and the like; null: refused writes are silent.
    virtual const char* badAssignment() const { return nullptr; }
};

// Whether a member or method name is text.
bool vsNamed(const GName& name, const char* text);
// Member names as one letter per component ("xyz", "rgb"); -1 for any other name.
int vsLetterIndex(const GName& name, const char* letters);
