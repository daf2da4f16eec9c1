#pragma once
// VsMField: the base of the multi-value script objects: the length member (read, and written to
// grow or shrink the field), the constructor run by new, and element references for assignment
// targets. VsFieldMF1 is the bare reference to element i (number classes); VsSFElementProxy is a
// complete SF object over a copy of element i that writes the copy back after every assignment.

#include "scenegraph/SnMField.h"
#include "script/values/VsField.h"

class VsMField : public VsField {
public:
    using VsField::VsField;

    SnMField* getMField(VsContext* ctx) const { return static_cast<SnMField*>(getField(ctx)); }

    using VsField::evaluateVar;
    VsVar* evaluateVar(int index, VsContext* ctx) override;  // a VsFieldMF1
    VsValue assignMember(const GName& name, const VsValue& value, VsContext* ctx) override;
    VsValue evaluateMember(const GName& name, VsContext* ctx) override;
    int getLength(VsContext* ctx) override;
    VsValue initCall(VsContext* ctx, VsExprList* args) override;

protected:
    // The read's index check: false (reported) outside the list.
    bool checkRead(int index, VsContext* ctx);
    // The write's first steps: a negative index is reported, a read-only object refuses
    // silently, and the list grows to index + 1 elements; false when the write stops.
    bool prepareWrite(int index, VsContext* ctx);
};

// Grows list to count elements of a list of that type code within the call's run budget; false,
// with the list unchanged, when the budget refuses it.
bool vsGrowList(SnMField* list, int count, int type, VsContext* ctx);

class VsFieldMF1 : public VsField {
public:
    VsFieldMF1(VsMField* list, int index);
    ~VsFieldMF1() override;

    using VsField::assign;
    using VsField::evaluate;
    void evaluate(VsValue& out, VsContext* ctx) override;
    VsValue assign(const VsValue& value, VsContext* ctx) override;
    int getFieldType() const override { return list->getFieldType(); }
    const char* getFieldTypeName() const override { return list->getFieldTypeName(); }

private:
    VsMField* list;
    int index;
};

// The proxy's common part: the list it writes back to, and the read-only check of the write-back.
class VsElementLink {
public:
    VsElementLink(VsMField* list, int index);
    ~VsElementLink();
    VsElementLink(const VsElementLink&) = delete;
    VsElementLink& operator=(const VsElementLink&) = delete;

    // The list's field grown to hold the element; null when the proxy may not write.
    SnMField* prepareStore(VsField::Permission permission, VsContext* ctx) const;

    VsMField* elementList;
    int elementIndex;
};

// The element copied into the proxy's own field without notifying it.
template <class F, class V> void vsCopyInto(F* field, const V& value)
{
    field->editValue() = value;
}
class SnSFString;
void vsCopyInto(SnSFString* field, const GString& value);

// SF is the element's script class over its field class F; L the list's field class. Whole
// assignments run VsField::assign unless wholeBySF (strings use their own class's assignment).
template <class SF, class F, class L, bool wholeBySF = false>
class VsSFElementProxy : public SF, public VsElementLink {
public:
    VsSFElementProxy(VsMField* mf, int i, VsContext* ctx)
        : SF(new F, mf->permission, 0), VsElementLink(mf, i)
    {
        auto* field = static_cast<L*>(mf->getField(ctx));
        if (field && i >= 0 && i < field->getNum())
            vsCopyInto(static_cast<F*>(this->getField(ctx)), (*field)[i]);
    }

    using SF::assign;
    VsValue assign(const VsValue& value, VsContext* ctx) override
    {
        VsValue result = wholeBySF ? SF::assign(value, ctx) : VsField::assign(value, ctx);
        store(ctx);
        return result;
    }
    VsValue assign(const VsValue& value, int component, VsContext* ctx) override
    {
        VsValue result = SF::assign(value, component, ctx);
        store(ctx);
        return result;
    }
    // Writes the copy into the list's element; notifies the list.
    void store(VsContext* ctx)
    {
        auto* field = static_cast<L*>(prepareStore(this->permission, ctx));
        if (field && elementIndex < field->getNum())
            field->set1(elementIndex, static_cast<F*>(this->getField(ctx))->getValue());
    }
};
