/*
 * Gives scripts access to the single numbers inside vector, colour, rotation and matrix fields.
 * Member names are turned into an index by memberIndex and then take the same path as indexed
 * access. A write copies the whole value, changes one component and hands the copy back through
 * setValue, so the field itself sees the change.
 */
#include "script/values/VsSFComponents.h"

#include <cstring>

#include "scenegraph/SnSFColor.h"
#include "scenegraph/SnSFMatrix.h"
#include "scenegraph/SnSFRotation.h"
#include "scenegraph/SnSFVec.h"

bool vsNamed(const GName& name, const char* text)
{
    return std::strcmp(name.getString(), text) == 0;
}

int vsLetterIndex(const GName& name, const char* letters)
{
    const char* n = name.getString();
    // The empty name must be caught here, because strchr would find the terminating zero of
    // letters and give an index one past the last. "y" in "xyz" gives 1, "xy" gives -1.
    if (!n || !n[0] || n[1])
        return -1;
    const char* at = std::strchr(letters, n[0]);
    return at ? int(at - letters) : -1;
}

template <class F> void VsSFComponents<F>::evaluate(VsValue& out, int index, VsContext* ctx)
{
    F* f = fieldOf(ctx);
    if (!f || index < 0 || index >= count) {
        out.destruct();
        return;
    }
    out.setNumber(double(Components::at(f->getValue(), index)));
}

template <class F>
VsValue VsSFComponents<F>::assign(const VsValue& value, int index, VsContext* ctx)
{
    F* f = fieldOf(ctx);
    if (permission == ReadOnly || !f || index < 0 || index >= count || !value.isNumber()) {
        if (const char* message = badAssignment())
            if (vsEchoErrors()) {
                GString where;
                vsContextText(ctx, where);
                GReporter::current->Error(message, where.getString());
            }
        return VsValue::nothing;
    }
    Value v = f->getValue();
    Components::at(v, index) = Component(value.getNumber());
    f->setValue(v);
    return value;
}

template <class F> VsValue VsSFComponents<F>::evaluateMember(const GName& name, VsContext* ctx)
{
    const int index = memberIndex(name);
    if (index < 0)
        return VsField::evaluateMember(name, ctx);
    VsValue out;
    evaluate(out, index, ctx);
    return out;
}

template <class F>
VsValue VsSFComponents<F>::assignMember(const GName& name, const VsValue& value, VsContext* ctx)
{
    const int index = memberIndex(name);
    if (index < 0)
        return VsField::assignMember(name, value, ctx);
    return assign(value, index, ctx);
}

template <class F> bool VsSFComponents<F>::isEqual(const VsField& other, VsContext* ctx) const
{
    if (isSameField(other, ctx))
        return true;
    if (other.getFieldType() != getFieldType())
        return false;
    F* a = fieldOf(ctx);
    F* b = static_cast<const VsSFComponents&>(other).fieldOf(ctx);
    // Two objects that both lack a field are equal; one with a field and one without are not.
    if (!a || !b)
        return a == b;
    for (int i = 0; i < count; i++)
        if (Components::at(a->getValue(), i) != Components::at(b->getValue(), i))
            return false;
    return true;
}

// The member bodies are defined in this source file, so a field class needs a line below before
// its script object can link.
template class VsSFComponents<SnSFVec2f>;
template class VsSFComponents<SnSFVec2d>;
template class VsSFComponents<SnSFVec3f>;
template class VsSFComponents<SnSFVec3d>;
template class VsSFComponents<SnSFVec4f>;
template class VsSFComponents<SnSFColor>;
template class VsSFComponents<SnSFColorRGBA>;
template class VsSFComponents<SnSFRotation>;
template class VsSFComponents<SnSFMatrix>;
