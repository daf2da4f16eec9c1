#pragma once
// VsArray: the script's Array, a list whose elements are script values of any kind. Elements are
// shared as values are: numbers and texts are copied, nodes and objects (other Arrays among them)
// are the same object in the list and wherever they were read to.

#include "script/values/VsMField.h"

class SnMFScriptValue;

class VsArray : public VsMField {
public:
    using VsMField::VsMField;

    // Without a field: a new empty list that the object owns.
    static VsArray* newField(SnField* field, Permission permission, int shared);

    SnFieldClass getFieldType() const override { return SnScriptArrayClass; }
    const char* getFieldTypeName() const override { return "Array"; }

    using VsMField::assign;
    using VsMField::evaluate;
    void evaluate(VsValue& out, int index, VsContext* ctx) override;
    VsValue assign(const VsValue& value, int index, VsContext* ctx) override;

private:
    SnMFScriptValue* getList(VsContext* ctx) const;
};
