/*
 * Gives scripts indexed access to a path field and builds paths from node lists. Reads and writes
 * first go through pathField, which yields null unless the object really has a path field, and
 * each method then falls back to an empty answer. Changes share one sequence: edit the value,
 * clear the default flag, then call OnChanged, so that whoever is notified finds the finished
 * path.
 */
#include "script/values/VsSFPath.h"

#include "base/math/Matrix.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnSFMatrix.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFPath.h"
#include "script/values/VsSFComponents.h"
#include "script/values/VsSFNode.h"

namespace {

SnSFPath* pathField(const VsField& object, VsContext* ctx)
{
    SnField* f = object.getField(ctx);
    return f && f->getFieldType() == SnSFPathClass ? static_cast<SnSFPath*>(f) : nullptr;
}

// The node an element written from a script carries, or false for a value that is no node.
bool nodeOfValue(const VsValue& value, VsContext* ctx, SnNode*& node)
{
    node = nullptr;
    switch (value.tag) {
    case VsValue::Undefined:
    case VsValue::Null:
        return true;
    case VsValue::Node:
        node = value.node;
        return true;
    case VsValue::FieldObject:
        if (value.field->getFieldType() != SnSFNodeClass)
            return false;
        // The node is fetched through the object at this moment, so later assignments to that
        // object do not affect the path.
        node = static_cast<VsSFNode*>(value.field)->getNode(ctx);
        return true;
    default:
        return false;
    }
}

}  // namespace

VsSFPath* VsSFPath::newField(SnField* field, Permission permission, int shared)
{
    if (!field && !shared)
        field = new SnSFPath;
    return new VsSFPath(field, permission, shared);
}

int VsSFPath::getLength(VsContext* ctx)
{
    SnSFPath* f = pathField(*this, ctx);
    return f ? f->getValue().getLength() : 0;
}

// The result has a new field of its own: assigning another node to it leaves the path as it was,
// and only p[i] = node changes an element.
void VsSFPath::evaluate(VsValue& out, int index, VsContext* ctx)
{
    SnSFPath* f = pathField(*this, ctx);
    const SnPathElement* e = f ? f->getValue()[index] : nullptr;
    auto* node = new SnSFNode;
    node->set(e ? e->node.get() : nullptr, false);
    out = VsSFNode::newField(node, ReadWrite, 0);
}

// With 3 elements, indexes 0 to 2 are accepted and the length stays 3. Undefined or null empties
// the element's node but does not remove the element.
VsValue VsSFPath::assign(const VsValue& value, int index, VsContext* ctx)
{
    SnSFPath* f = pathField(*this, ctx);
    if (!f || permission == ReadOnly || index < 0 || index >= f->getValue().getLength())
        return VsValue::nothing;
    SnNode* node = nullptr;
    if (!nodeOfValue(value, ctx, node))
        return VsValue::nothing;
    // The whole element is replaced, so whatever else the old one stored beside its node is reset
    // too.
    f->editValue().SetAt(SnPathElement(node, nullptr, -1, 0), index);
    f->setDefault(false);
    f->OnChanged();
    return value;
}

VsValue VsSFPath::evaluateMember(const GName& name, VsContext* ctx)
{
    if (vsNamed(name, "length"))
        return VsValue(static_cast<double>(getLength(ctx)));
    return VsField::evaluateMember(name, ctx);
}

VsValue VsSFPath::callMember(const GName& name, VsExprList*, VsContext* ctx)
{
    if (!vsNamed(name, "getGlobalMatrix"))
        return VsValue::nothing;
    SnSFPath* f = pathField(*this, ctx);
    Matrix m;
    if (!f || !f->getValue().getMatrix(m))
        return VsValue::null;
    auto* matrix = new SnSFMatrix;
    matrix->setValue(m);
    VsField* object = VsField::create(SnSFMatrixClass, ReadWrite, matrix, 0);
    if (!object) {
        // No object took over the matrix, so it must be deleted here.
        delete matrix;
        return VsValue::null;
    }
    return VsValue(object);
}

// Always returns this object, even when the arguments are unusable. A single argument counts only
// if it is an MFNode object; anything else leaves the path unchanged.
VsValue VsSFPath::initCall(VsContext* ctx, VsExprList* args)
{
    SnSFPath* f = pathField(*this, ctx);
    const int n = args ? args->getLength() : 0;
    if (!f || n == 0)
        return VsValue(this);
    if (n == 1) {
        if (!args->get(0))
            return VsValue(this);
        VsValue v;
        args->get(0)->evaluate(v, ctx);
        VsField* object = v.getFieldObject();
        SnField* list =
            object && object->getFieldType() == SnMFNodeClass ? object->getField(ctx) : nullptr;
        if (list) {
            f->editValue().Set(*static_cast<SnMFNode*>(list));
            f->setDefault(false);
            f->OnChanged();
        }
        return VsValue(this);
    }
    // Several arguments: each must be an SFNode object; one of another field type spoils the
    // whole path, which stays empty.
    SnMFNode nodes;
    for (int i = 0; i < n; i++) {
        VsValue v;
        if (args->get(i))
            args->get(i)->evaluate(v, ctx);
        VsField* object = v.getFieldObject();
        if (!object || object->getFieldType() != SnSFNodeClass) {
            // Only an object of the wrong field type is reported; a plain value, such as a number,
            // ends the build silently.
            if (object && vsEchoErrors()) {
                GString where;
                vsContextText(ctx, where);
                GReporter::current->Error("VsSFPath::Bad assignment in %s", where.getString());
            }
            return VsValue(this);
        }
        nodes.append(static_cast<VsSFNode*>(object)->getNode(ctx));
    }
    // Reached only when every argument passed, since the nodes were gathered in a local list
    // first; the path is never half built.
    f->editValue().Set(nodes);
    f->setDefault(false);
    f->OnChanged();
    return VsValue(this);
}
