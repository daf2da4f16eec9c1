/*
 * Implements what script lists share whatever their element type: reading and setting length,
 * filling a new list from constructor arguments, and checking an index before a read or write.
 * Setting length and writing past the end both grow the list through vsGrowList, which asks the
 * run budget before memory is taken. VsFieldMF1 and VsElementLink each hold a counted reference to
 * a list plus an index; the first forwards reads and writes to the list, the second readies the
 * list's field for a proxy's write-back.
 */
#include "script/values/VsMField.h"

#include <cmath>

#include "scenegraph/SnSFString.h"
#include "script/VsRunGuard.h"
#include "script/values/VsSFComponents.h"

namespace {
// Lists never grow beyond this from a script: a huge index or length is refused, not allocated.
constexpr int kMaxScriptElements = 1 << 24;

// Bytes one element of a list of that type code takes, for the run budget.
size_t elementBytes(int type)
{
    // The default is one flat figure: a string counts as 16 bytes whatever the length of its text.
    switch (type) {
    case 31:  // MFBool
        return 1;
    case 7:  // MFFloat
    case 9:  // MFInt32
        return 4;
    case 5:   // MFColor
    case 19:  // MFVec3f
        return 12;
    case 17:  // MFVec2f
    case 25:  // MFTime
    case 34:  // MFDouble
        return 8;
    case 38:  // MFVec3d
        return 24;
    default:  // rotations, four-component and double vectors, strings, nodes, Array values
        return 16;
    }
}
}  // namespace

bool vsGrowList(SnMField* list, int count, int type, VsContext* ctx)
{
    // Only growth is charged: taking an MFVec3f list from 10 to 15 elements asks for 5 * 12 = 60
    // bytes. A smaller count skips the test, so the negative difference never wraps to a huge
    // size_t.
    const int have = list->getNum();
    if (count > have && !VsRunGuard::mayAllocate(ctx, size_t(count - have) * elementBytes(type)))
        return false;
    list->makeRoom(count, true);
    return true;
}

void vsCopyInto(SnSFString* field, const GString& value)
{
    field->setValue(value);
}

VsVar* VsMField::evaluateVar(int index, VsContext* ctx)
{
    return new VsFieldMF1(this, index);
}

int VsMField::getLength(VsContext* ctx)
{
    SnMField* f = getMField(ctx);
    return f ? f->getNum() : 0;
}

VsValue VsMField::evaluateMember(const GName& name, VsContext* ctx)
{
    if (vsNamed(name, "length"))
        return VsValue(double(getLength(ctx)));
    return VsField::evaluateMember(name, ctx);
}

VsValue VsMField::assignMember(const GName& name, const VsValue& value, VsContext* ctx)
{
    if (!vsNamed(name, "length"))
        return VsField::assignMember(name, value, ctx);
    if (!value.isNumber()) {
        vsError(ctx, "length Assigment, bad expression in %s");
        return VsValue::nothing;
    }
    // 3.7 becomes 3, and -0.5 becomes 0, which empties the list.
    const double d = std::trunc(value.getNumber());
    // Beyond the int range (and NaN) counts as negative: never a huge allocation.
    const int n = d >= 0 && d <= 2147483647.0 ? int(d) : -1;
    if (n < 0)
        vsError(ctx, "length Assigment, negative index in %s");
    else if (n > kMaxScriptElements)
        vsError(ctx, "length Assigment, %d elements are too many in %s", n);
    else if (SnMField* f = getMField(ctx))
        vsGrowList(f, n, getFieldType(), ctx);
    // The answer is the length the list has now, so a refused request gives back the old one.
    return VsValue(double(getLength(ctx)));
}

VsValue VsMField::initCall(VsContext* ctx, VsExprList* args)
{
    SnMField* f = getMField(ctx);
    const int n = args ? args->getLength() : 0;
    if (!f)
        return VsValue(this);
    // A single argument of the list's own type is assigned as a whole list; any other value
    // becomes element 0 of a one-element list.
    if (n == 1 && args->get(0)) {
        VsValue v;
        args->get(0)->evaluate(v, ctx);
        VsField* other = v.getFieldObject();
        if (other && other->getFieldType() == getFieldType()) {
            assign(v, ctx);
        } else {
            f->makeRoom(1, true);
            assign(v, 0, ctx);
        }
        return VsValue(this);
    }
    // No arguments leave an empty list. A null argument expression keeps its slot, so later values
    // stay at their own index.
    f->makeRoom(n, true);
    for (int i = 0; i < n; i++) {
        if (!args->get(i))
            continue;
        VsValue v;
        args->get(i)->evaluate(v, ctx);
        assign(v, i, ctx);
    }
    return VsValue(this);
}

bool VsMField::checkRead(int index, VsContext* ctx)
{
    // Without a field getLength gives 0, so every index is refused here.
    if (index < 0 || index >= getLength(ctx)) {
        vsError(ctx, "script error:Bad index %d in %s", index);
        return false;
    }
    return true;
}

bool VsMField::prepareWrite(int index, VsContext* ctx)
{
    if (index < 0 || index >= kMaxScriptElements) {
        vsError(ctx, "script error:Bad index %d in %s", index);
        return false;
    }
    SnMField* f = getMField(ctx);
    if (permission == ReadOnly || !f)
        return false;
    if (index + 1 >= f->getNum())
        vsGrowList(f, index + 1, getFieldType(), ctx);
    // When the budget refuses the growth the list is still too short, and this test stops the
    // write.
    return index < f->getNum();
}

VsFieldMF1::VsFieldMF1(VsMField* l, int i) : VsField(nullptr, ReadWrite, 1), list(l), index(i)
{
    // The count keeps the list alive for as long as this reference may be evaluated or assigned.
    list->ref();
}

VsFieldMF1::~VsFieldMF1()
{
    list->unref();
}

void VsFieldMF1::evaluate(VsValue& out, VsContext* ctx)
{
    list->evaluate(out, index, ctx);
}

VsValue VsFieldMF1::assign(const VsValue& value, VsContext* ctx)
{
    return list->assign(value, index, ctx);
}

VsElementLink::VsElementLink(VsMField* l, int i) : elementList(l), elementIndex(i)
{
    elementList->ref();
}

VsElementLink::~VsElementLink()
{
    elementList->unref();
}

SnMField* VsElementLink::prepareStore(VsField::Permission permission, VsContext* ctx) const
{
    // Tested before the growth below, so a read-only proxy never changes the list's length.
    if (permission == VsField::ReadOnly) {
        if (vsEchoErrors())
            GReporter::current->Error("script error: can not assign to readonly variable \n");
        return nullptr;
    }
    SnMField* f = elementList->getMField(ctx);
    if (!f || elementIndex < 0 || elementIndex >= kMaxScriptElements)
        return nullptr;
    if (elementIndex + 1 >= f->getNum() &&
        !vsGrowList(f, elementIndex + 1, elementList->getFieldType(), ctx))
        return nullptr;
    return f;
}
