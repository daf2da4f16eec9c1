/*
 * Turns script values into elements of multi-value fields and carries out the list methods of
 * integer and node lists. For the number, text and component lists, an indexed write first makes
 * room, then calls the class's convert, whose code decides whether the element is stored, dropped
 * silently or reported. Node lists have their own write path, because each node must pass a
 * self-containment check before it is stored. A node element proxy works on a node field of its
 * own and copies the result back into the list on assignment.
 */
#include "script/values/VsMFClasses.h"

#include <cmath>

#include "scenegraph/SnReferenceLoops.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNode.h"
#include "script/values/VsArgs.h"

namespace {

// The number a scalar object reads as.
double scalarOf(VsField* object, VsContext* ctx)
{
    // A read that gives no number counts as 0, so callers check the object's type first; otherwise
    // an unrelated object would be stored as 0.
    VsValue v;
    object->evaluate(v, ctx);
    return v.isNumber() ? v.getNumber() : 0;
}

}  // namespace

VsElementConversion VsMFInt32::convert(const VsValue& value, VsContext* ctx, int32_t& out)
{
    if (value.isNumber()) {
        // Drops the fraction towards zero, then tests the range before the cast, which would be
        // undefined outside it. -3.7 becomes -3; 3e9 and NaN both fail the test and become
        // INT32_MIN.
        const double d = std::trunc(value.getNumber());
        out = d >= -2147483648.0 && d <= 2147483647.0 ? int32_t(d) : INT32_MIN;
        return vsConverted;
    }
    if (VsField* object = value.getFieldObject()) {
        // An object of another type is dropped without a message here, while the bool, float and
        // double lists report it as unimplemented.
        if (object->getFieldType() != SnSFInt32Class)
            return vsRefusedSilently;
        out = int32_t(scalarOf(object, ctx));
        return vsConverted;
    }
    return vsUnimplementedAssign;
}

VsElementConversion VsMFBool::convert(const VsValue& value, VsContext* ctx, bool& out)
{
    if (value.isNumber()) {
        out = value.getNumber() != 0;  // NaN too
        return vsConverted;
    }
    VsField* object = value.getFieldObject();
    if (object && object->getFieldType() == SnSFBoolClass) {
        out = scalarOf(object, ctx) != 0;
        return vsConverted;
    }
    return vsUnimplementedAssign;
}

// Numbers are narrowed to float, and of the field objects only SFFloat is taken; an SFDouble or
// SFTime object is reported as unimplemented.
VsElementConversion VsMFFloat::convert(const VsValue& value, VsContext* ctx, float& out)
{
    if (value.isNumber()) {
        out = float(value.getNumber());
        return vsConverted;
    }
    VsField* object = value.getFieldObject();
    if (object && object->getFieldType() == SnSFFloatClass) {
        out = float(scalarOf(object, ctx));
        return vsConverted;
    }
    return vsUnimplementedAssign;
}

VsElementConversion VsMFDouble::convert(const VsValue& value, VsContext* ctx, double& out)
{
    if (value.isNumber()) {
        out = value.getNumber();
        return vsConverted;
    }
    VsField* object = value.getFieldObject();
    // 0 stands for no field object, so one comparison chain covers both cases. Time lists convert
    // through this method too.
    const int type = object ? object->getFieldType() : 0;
    if (type == SnSFFloatClass || type == SnSFDoubleClass || type == SnSFTimeClass) {
        out = scalarOf(object, ctx);
        return vsConverted;
    }
    return vsUnimplementedAssign;
}

VsElementConversion VsMFString::convert(const VsValue& value, VsContext* ctx, GString& out)
{
    // Conversion to text cannot be refused: a value that gives no text stores an empty string.
    if (!value.getString(ctx, out))
        out = "";
    return vsConverted;
}

VsValue VsMFString::assign(const VsValue& value, VsContext* ctx)
{
    if (permission == ReadOnly)
        return VsValue::nothing;
    SnMFString* list = getList(ctx);
    if (!list)
        return VsValue::nothing;
    VsField* other = value.getFieldObject();
    if (other && other->getFieldType() == getFieldType()) {
        // When the source has no field behind it, the list keeps its contents and the value is
        // still returned.
        if (SnField* from = other->getField(ctx))
            list->set(from);
        return value;
    }
    GString text;
    // The result can be ignored, as this convert returns vsConverted on every path. The text is
    // taken before the list is touched, so a value that reads from this same list still sees its
    // old contents.
    convert(value, ctx, text);
    list->makeRoom(1, false);
    list->editValues()[0] = text;
    list->setDefault(false);
    list->OnChanged();
    return value;
}

template <class V>
VsElementConversion vsComponentsFrom(const VsValue& value, VsContext* ctx, V& out,
                                     std::initializer_list<int> codes, VsElementConversion other)
{
    // A value that is no field object gives vsUnimplementedAssign whatever the caller passes;
    // other applies only to objects of an unlisted type. With codes {18, 4}, a plain number is
    // unimplemented, while an object of code 35 gets the caller's answer.
    VsField* object = value.getFieldObject();
    if (!object)
        return vsUnimplementedAssign;
    const SnFieldClass type = object->getFieldType();
    bool accepted = false;
    for (int code : codes)
        accepted = accepted || code == type;
    if (!accepted)
        return other;
    using C = SnComponents<V>;
    // The target type sets how many components are read, so further ones in the source are
    // ignored. A component that does not read as a number becomes 0.
    for (int i = 0; i < C::count; i++) {
        VsValue component;
        object->evaluate(component, i, ctx);
        C::at(out, i) = typename C::Component(component.isNumber() ? component.getNumber() : 0);
    }
    return vsConverted;
}

VsElementConversion VsMFVec2f::convert(const VsValue& value, VsContext* ctx, Value& out)
{
    return vsComponentsFrom(value, ctx, out, {16, 18, 4}, vsRefusedSilently);
}

VsElementConversion VsMFVec2d::convert(const VsValue& value, VsContext* ctx, Value& out)
{
    return vsComponentsFrom(value, ctx, out, {35, 37}, vsRefusedSilently);
}

VsElementConversion VsMFVec3f::convert(const VsValue& value, VsContext* ctx, Value& out)
{
    return vsComponentsFrom(value, ctx, out, {18, 4}, vsBadTypes);
}

VsElementConversion VsMFVec3d::convert(const VsValue& value, VsContext* ctx, Value& out)
{
    return vsComponentsFrom(value, ctx, out, {37}, vsBadTypes);
}

VsElementConversion VsMFVec4f::convert(const VsValue& value, VsContext* ctx, Value& out)
{
    return vsComponentsFrom(value, ctx, out, {29}, vsBadTypes);
}

VsElementConversion VsMFColor::convert(const VsValue& value, VsContext* ctx, Value& out)
{
    return vsComponentsFrom(value, ctx, out, {4, 18}, vsRefusedSilently);
}

VsElementConversion VsMFRotation::convert(const VsValue& value, VsContext* ctx, Value& out)
{
    return vsComponentsFrom(value, ctx, out, {12}, vsRefusedSilently);
}

VsValue VsMFInt32::callMember(const GName& name, VsExprList* args, VsContext* ctx)
{
    const bool add = vsNamed(name, "add"), remove = vsNamed(name, "remove");
    const bool find = vsNamed(name, "find");
    if (!add && !remove && !find)
        return VsField::callMember(name, args, ctx);
    int v = 0;
    SnMFInt32* list = getList(ctx);
    if (!args || !getArg(*args, 0, ctx, v) || !list) {
        if (vsEchoErrors()) {
            GString where;
            vsContextText(ctx, where);
            GReporter::current->Error("MFInt32:Bad Argument for function %s in %s",
                                      name.getString(), where.getString());
        }
        return VsValue::nothing;
    }
    // The search stops at the first match, and at stays -1 when there is none; find returns that
    // directly, and the other two branch on it.
    auto& values = list->editValues();
    int at = -1;
    for (int i = 0; i < values.getLength() && at < 0; i++)
        if (values[i] == v)
            at = i;
    if (find)
        return VsValue(double(at));
    if (add) {
        // The value is appended only when absent, so add creates no duplicates, and it answers 1
        // in both cases.
        if (at < 0) {
            values.Append(int32_t(v));
            list->setDefault(false);
        }
        return VsValue(1.0);
    }
    if (at < 0)
        return VsValue(0.0);
    // Closes the gap by moving later elements down one place, which keeps their order. Removing 7
    // from 4, 7, 9 has at = 1, copies 9 into place 1 and cuts the length to 2. Only the first
    // match goes.
    for (int i = at + 1; i < values.getLength(); i++)
        values[i - 1] = values[i];
    values.Resize(values.getLength() - 1);
    return VsValue(1.0);
}

VsSFNodeMF1::VsSFNodeMF1(VsMField* l, int i, VsContext* ctx)
    : VsSFNode(new SnSFNode, l->permission, 0), VsElementLink(l, i)
{
    // An index outside the list leaves the proxy's new node field as created; the list itself is
    // not grown until something is assigned.
    auto* list = static_cast<SnMFNode*>(l->getField(ctx));
    if (list && i >= 0 && i < list->getNum())
        static_cast<SnSFNode*>(getField(ctx))->set(list->get1(i), true);
}

VsValue VsSFNodeMF1::assign(const VsValue& value, VsContext* ctx)
{
    // The base assignment must come first: it interprets the value and sets the proxy's own field,
    // and getNode below reads the outcome from there.
    VsValue result = VsSFNode::assign(value, ctx);
    auto* list = static_cast<SnMFNode*>(prepareStore(permission, ctx));
    if (list && !SnRefuseSelfContaining(*list, getNode(ctx)))
        list->set1(elementIndex, getNode(ctx));
    return result;
}

VsMFNode* VsMFNode::newField(SnField* field, Permission permission, int shared)
{
    // A shared object with no field stays without one, so getList can answer null and callers have
    // to allow for that.
    if (!field && !shared)
        field = new SnMFNode;
    return new VsMFNode(field, permission, shared);
}

void VsMFNode::evaluate(VsValue& out, int index, VsContext* ctx)
{
    if (!checkRead(index, ctx)) {
        out.destruct();
        return;
    }
    // The node is shared but the field around it is new, so assigning to the result replaces the
    // node in that field and leaves the list as it was. That is why it is ReadWrite whatever the
    // list's permission.
    auto* field = new SnSFNode;
    field->set(getList(ctx)->get1(index), true);
    out = VsSFNode::newField(field, ReadWrite, 0);
}

VsValue VsMFNode::assign(const VsValue& value, int index, VsContext* ctx)
{
    if (!prepareWrite(index, ctx))
        return VsValue::nothing;
    // Stays null for undefined and null, which therefore store an empty element. An object that is
    // not an SFNode is dropped silently, and the remaining kinds of value are reported.
    SnNode* node = nullptr;
    if (value.tag == VsValue::Node) {
        node = value.node;
    } else if (VsField* object = value.getFieldObject()) {
        if (object->getFieldType() != SnSFNodeClass)
            return VsValue::nothing;
        node = static_cast<VsSFNode*>(object)->getNode(ctx);
    } else if (value.tag != VsValue::Undefined && value.tag != VsValue::Null) {
        vsError(ctx, "Unimplemented array assign in %s");
        return VsValue::nothing;
    }
    SnMFNode* list = getList(ctx);
    // Has to run before set1, since a node list that contained its own owner would form a
    // reference loop.
    if (SnRefuseSelfContaining(*list, node))
        return VsValue::nothing;
    list->set1(index, node);
    return value;
}

VsValue VsMFNode::callMember(const GName& name, VsExprList* args, VsContext* ctx)
{
    const bool add = vsNamed(name, "add"), remove = vsNamed(name, "remove");
    const bool find = vsNamed(name, "find");
    const bool byName = vsNamed(name, "findByName") || vsNamed(name, "findByType");
    if (!add && !remove && !find && !byName)
        return VsField::callMember(name, args, ctx);
    SnMFNode* list = getList(ctx);
    VsValue keep;
    SnSFNode* node = nullptr;
    GString text;
    // args is tested before it is dereferenced. The name lookups need a text, the other methods a
    // node field, and a missing field counts as a bad argument.
    const bool ok = args && list &&
        (byName ? getArg(*args, 0, ctx, text) : getArg(*args, 0, ctx, keep, node) && node);
    if (!ok) {
        if (vsEchoErrors()) {
            GString where;
            vsContextText(ctx, where);
            GReporter::current->Error("MFNode:Bad Argument for function %s in %s", name.getString(),
                                      where.getString());
        }
        return VsValue::nothing;
    }
    if (byName) {
        SnNode* found = list->find(GName(text.getString()));
        if (!found)
            return VsValue::nothing;
        // The found node is wrapped in a new field, with this list object's permission rather than
        // the ReadWrite that indexing gives.
        auto* field = new SnSFNode;
        field->set(found, true);
        return VsValue(VsSFNode::newField(field, permission, 0));
    }
    if (add) {
        if (SnRefuseSelfContaining(*list, node->getValue()))
            return VsValue(0.0);
        list->add(node->getValue());
        return VsValue(1.0);
    }
    if (remove)
        return VsValue(list->remove(node->getValue()) ? 1.0 : 0.0);
    // The cast selects the find overload that takes a node, as opposed to the GName one used
    // above.
    return VsValue(double(list->find(static_cast<const SnNode*>(node->getValue()))));
}
