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

    SnFieldClass getFieldType() const override { return F::fieldClass; }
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

// The factories and type name shared by the component classes: Self over its field class F,
// naming itself by Self::typeName.
template <class Self, class F> class VsSFComponentObject : public VsSFComponents<F> {
public:
    using VsSFComponents<F>::VsSFComponents;

    // A new read-write object owning a new field holding v.
    static Self* make(const typename F::Value& v)
    {
        F* f = new F;
        f->editValue() = v;
        return new Self(f, VsField::ReadWrite, 0);
    }
    // An object over field, or owning a new field of its type when there is none and not shared.
    static Self* newField(SnField* field, VsField::Permission permission, int shared)
    {
        if (!field && !shared)
            field = new F;
        return new Self(field, permission, shared);
    }
    const char* getFieldTypeName() const override { return Self::typeName; }
};

// Whether a member or method name is text.
bool vsNamed(const GName& name, const char* text);
// Member names as one letter per component ("xyz", "rgb"); -1 for any other name.
int vsLetterIndex(const GName& name, const char* letters);
