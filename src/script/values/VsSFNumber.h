#pragma once
// The script objects of the one-number fields: VsSFInt32, VsSFFloat, VsSFDouble and VsSFTime.
// Reading one gives a plain number; assigning a number converts it to the field's type, stores
// it and notifies the field. Read-only objects ignore assignments silently.

#include <type_traits>

#include "scenegraph/SnSFNumber.h"
#include "script/values/VsField.h"

template <class F> class VsSFNumber : public VsField {
public:
    using VsField::VsField;
    using Value = typename F::Value;

    using VsField::assign;
    using VsField::evaluate;
    void evaluate(VsValue& out, VsContext* ctx) override
    {
        SnField* f = getField(ctx);
        out.setNumber(f ? double(static_cast<F*>(f)->getValue()) : 0);
    }
    // Undefined, silently, for a read-only object; a copy of value when stored.
    VsValue assign(const VsValue& value, VsContext* ctx) override
    {
        if (permission == ReadOnly)
            return VsValue::nothing;
        SnField* f = getField(ctx);
        if (f && value.isNumber()) {
            static_cast<F*>(f)->setValue(convert(value.getNumber()));
            return value;
        }
        return VsField::assign(value, ctx);
    }
    VsValue initCall(VsContext* ctx, VsExprList* args) override
    {
        if (args && args->getLength() >= 1 && args->get(0)) {
            VsValue v;
            args->get(0)->evaluate(v, ctx);
            assign(v, ctx);
        }
        return VsValue(this);
    }
    int getFieldType() const override { return F::fieldClass; }
    // By value, except SFInt32 objects, which are equal only for the same field.
    bool isEqual(const VsField& other, VsContext* ctx) const override
    {
        if (isSameField(other, ctx))
            return true;
        if (std::is_same<F, SnSFInt32>::value || other.getFieldType() != getFieldType())
            return false;
        SnField* a = getField(ctx);
        SnField* b = other.getField(ctx);
        return a && b && static_cast<F*>(a)->getValue() == static_cast<F*>(b)->getValue();
    }

    static Value convert(double x);
};

class VsSFInt32 : public VsSFNumber<SnSFInt32> {
public:
    using VsSFNumber::VsSFNumber;
    const char* getFieldTypeName() const override { return "SFInt32"; }
};

class VsSFFloat : public VsSFNumber<SnSFFloat> {
public:
    using VsSFNumber::VsSFNumber;
    const char* getFieldTypeName() const override { return "SFFloat"; }
};

class VsSFDouble : public VsSFNumber<SnSFDouble> {
public:
    using VsSFNumber::VsSFNumber;
    const char* getFieldTypeName() const override { return "SFDouble"; }
};

class VsSFTime : public VsSFNumber<SnSFTime> {
public:
    using VsSFNumber::VsSFNumber;
    const char* getFieldTypeName() const override { return "SFTime"; }
};

// A new object of class C over field, or owning a new field of its type.
template <class C, class F> C* vsNewNumberObject(SnField* field, VsField::Permission p, int shared)
{
    if (!field && !shared)
        field = new F;
    return new C(field, p, shared);
}
