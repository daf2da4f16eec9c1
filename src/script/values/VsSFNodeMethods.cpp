// The node methods of the SFNode object: field-table queries, events by name, matrices and
// boxes, copies, sub-node lookup, texture snapshots and the node written as text.

#include <cstring>

#include "base/GReporter.h"
#include "io/GioTraversal.h"
#include "nodes/grouping/SnGroup.h"
#include "nodes/grouping/SnMatrixTransform.h"
#include "nodes/grouping/SnTransform.h"
#include "nodes/texture/SnPixelTexture.h"
#include "nodes/texture/SnTexture.h"
#include "render/GBBoxTraversal.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnMFVec.h"
#include "scenegraph/SnSFMatrix.h"
#include "scenegraph/SnSFNode.h"
#include "script/VsFunction.h"
#include "script/values/VsArgs.h"
#include "script/values/VsNodeLookup.h"
#include "script/values/VsSFNode.h"
#include "script/values/VsSFString.h"

namespace {

// The arguments of one method call, passed as a unit so that every handler fits the nodeMethods
// table. name and args are references to objects that nodeMethod or its caller keeps, so a
// NodeCall must not be stored beyond the call.
struct NodeCall {
    SnNode* node;
    const GName& name;
    VsExprList& args;
    VsContext* ctx;
};

VsValue badArgument(NodeCall& c)
{
    vsError(c.ctx, "SFNode:Bad Argument for function %s in %s", c.name.getString());
    return VsValue::nothing;
}

// s must be non-null and zero-terminated, since strlen sets the length; getType therefore swaps a
// null type name for "" first.
VsValue text(const char* s)
{
    return VsValue(VsSFString::newString(s, int(std::strlen(s))));
}

// Wraps a node in a new SFNode object that has a field of its own, so assigning to the result
// later does not alter the place the node came from.
VsValue nodeValue(SnNode* node)
{
    VsSFNode* object = VsSFNode::newField(nullptr, VsField::ReadWrite, 0);
    // The cast selects the getField overload that takes a node; a bare nullptr would fit the
    // VsContext one as well.
    static_cast<SnSFNode*>(object->getField(static_cast<SnNode*>(nullptr)))->set(node, true);
    return VsValue(object);
}

// A live object over the node's field at index (holding the node); undefined when the entry
// has no field or its type no script class.
VsValue liveField(SnNode* node, int index)
{
    SnField* field = index >= 0 ? node->getField(index) : nullptr;
    VsField* object =
        field ? VsField::create(field->getFieldType(), VsField::ReadWrite, field, 1) : nullptr;
    if (!object)
        return VsValue::nothing;
    // The field is part of the node, so the object has to hold the node for as long as a script
    // can reach the field through it.
    object->holdNode(node);
    return VsValue(object);
}

const SnFieldData& table(SnNode* node)
{
    return *node->getFieldData();
}

// The name argument of the lookup methods; false (reported) when missing or not text.
bool nameArgument(NodeCall& c, GString& out)
{
    return c.args.getLength() >= 1 && getArg(c.args, 0, c.ctx, out);
}

int eventInIndex(NodeCall& c, const GString& name)
{
    return table(c.node).getEventInIndex(c.node, name.getString(), false);
}

// withFields goes straight to the field table. getField passes true while getEventOut and
// hasEventOut pass false, which is all that separates getField from getEventOut.
int eventOutIndex(NodeCall& c, const GString& name, bool withFields)
{
    return table(c.node).getEventOutIndex(c.node, name.getString(), withFields);
}

VsValue getType(NodeCall& c)
{
    const char* type = c.node->GetType();
    return text(type ? type : "");
}

VsValue getName(NodeCall& c)
{
    return text(c.node->getName().getString());
}

VsValue getDbgId(NodeCall& c)
{
    return text(NameOfPointer(c.node).getString());
}

VsValue copy(NodeCall& c)
{
    SnNode* copied = c.node->copy(nullptr);
    VsValue out = nodeValue(copied);
    return out;
}

VsValue getNumFields(NodeCall& c)
{
    return VsValue(double(table(c.node).getNumFields()));
}

// The table entry chosen by the first argument, or null when that argument is missing, unreadable
// or out of range. With 5 fields, 0 to 4 are accepted, while -1 and 5 give null.
const SnFieldEntry* indexedEntry(NodeCall& c)
{
    int index = -1;
    if (c.args.getLength() < 1 || !getArg(c.args, 0, c.ctx, index))
        return nullptr;
    return index >= 0 && index < table(c.node).getNumFields() ? table(c.node).getEntry(index)
                                                              : nullptr;
}

// Answers three strings in fixed order: kind, type, name. An entry of kind 1 starts with
// "exposedField"; an index without an entry gives undefined.
VsValue getFieldInfo(NodeCall& c)
{
    const SnFieldEntry* entry = indexedEntry(c);
    if (!entry)
        return VsValue::nothing;
    // Indexed by the numeric value of entry->kind, so the order must follow that enumeration.
    // Kinds 2 and 4 are both reported as "eventIn".
    static const char* const kinds[] = {"field", "exposedField", "eventIn", "eventOut", "eventIn"};
    const int kind = int(entry->kind);
    VsField* object = VsField::create(SnMFStringClass, VsField::ReadOnly, nullptr, 0);
    auto* list = static_cast<SnMFString*>(object->getField(static_cast<SnNode*>(nullptr)));
    list->makeRoom(3, true);
    // A kind outside 0 to 4 becomes an empty string instead of reading past the array.
    list->set1String(kind >= 0 && kind <= 4 ? kinds[kind] : "", 0);
    list->set1String(entry->getType(), 1);
    list->set1String(entry->name.getString(), 2);
    return VsValue(object);
}

VsValue getFieldDefault(NodeCall& c)
{
    const SnFieldEntry* entry = indexedEntry(c);
    if (!entry || !entry->defaultValue)
        return VsValue::nothing;
    // The object is made over the entry's own default value, not a new field, so it is ReadOnly: a
    // write would change the default kept in the field table.
    VsField* object = VsField::create(entry->defaultValue->getFieldType(), VsField::ReadOnly,
                                      entry->defaultValue, 1);
    return object ? VsValue(object) : VsValue::nothing;
}

VsValue hasField(NodeCall& c)
{
    GString name;
    if (!nameArgument(c, name))
        return badArgument(c);
    return table(c.node).getFieldIndex(name.getString()) >= 0 ? VsValue::btrue : VsValue::bfalse;
}

VsValue getField(NodeCall& c)
{
    GString name;
    if (!nameArgument(c, name))
        return badArgument(c);
    return liveField(c.node, eventOutIndex(c, name, true));
}

VsValue getEventIn(NodeCall& c)
{
    GString name;
    if (!nameArgument(c, name))
        return badArgument(c);
    return liveField(c.node, eventInIndex(c, name));
}

VsValue hasEventIn(NodeCall& c)
{
    GString name;
    if (!nameArgument(c, name))
        return badArgument(c);
    return eventInIndex(c, name) >= 0 ? VsValue::btrue : VsValue::bfalse;
}

// Looks up the eventIn and, if a second argument is given, assigns its value there. The result is
// the live field object either way, so with the name alone this acts like getEventIn. An unknown
// name gives undefined.
VsValue setEventIn(NodeCall& c)
{
    GString name;
    if (!nameArgument(c, name))
        return badArgument(c);
    const int index = eventInIndex(c, name);
    if (index < 0) {
        // The unknown name is reported only in verbose mode; otherwise the script just gets
        // undefined.
        if (GReporter::current && GReporter::current->verbose) {
            GString context;
            if (c.ctx && c.ctx->call)
                c.ctx->call->getContextString(context, c.ctx);
            GReporter::current->Error("Node %s has no eventIn %s in %s", c.node->GetType(),
                                      name.getString(), context.getString());
        }
        return VsValue::nothing;
    }
    VsValue object = liveField(c.node, index);
    // The value expression is evaluated only once the field object exists, so its side effects do
    // not happen when the lookup fails.
    if (object.isFieldObject() && c.args.getLength() >= 2 && c.args.get(1)) {
        VsValue v;
        c.args.get(1)->evaluate(v, c.ctx);
        object.getFieldObject()->assign(v, c.ctx);
    }
    return object;
}

VsValue getEventOut(NodeCall& c)
{
    GString name;
    if (!nameArgument(c, name))
        return badArgument(c);
    return liveField(c.node, eventOutIndex(c, name, false));
}

VsValue hasEventOut(NodeCall& c)
{
    GString name;
    if (!nameArgument(c, name))
        return badArgument(c);
    return eventOutIndex(c, name, false) >= 0 ? VsValue::btrue : VsValue::bfalse;
}

// Always answers with a matrix from a node that has none: the identity stands in, so a script
// cannot tell that case from a real identity matrix.
VsValue getMatrix(NodeCall& c)
{
    Matrix m;
    m.SetIdentity();
    // The second reset discards anything a failing getMatrix may have written into m.
    if (!c.node->getMatrix(m))
        m.SetIdentity();
    VsField* object = VsField::create(SnSFMatrixClass, VsField::ReadWrite, nullptr, 0);
    static_cast<SnSFMatrix*>(object->getField(static_cast<SnNode*>(nullptr)))->setValue(m);
    return VsValue(object);
}

// Works on the two transform classes below and returns true for them. Any other node, or a missing
// or unreadable matrix, gives false and changes nothing.
VsValue setMatrix(NodeCall& c)
{
    Matrix m;
    if (c.args.getLength() < 1 || !getArg(c.args, 0, c.ctx, m))
        return VsValue::bfalse;
    if (auto* transform = dynamic_cast<SnTransform*>(c.node)) {
        transform->setMatrix(m);
        return VsValue::btrue;
    }
    if (auto* matrixTransform = dynamic_cast<SnMatrixTransform*>(c.node)) {
        matrixTransform->matrix.setValue(m);
        return VsValue::btrue;
    }
    return VsValue::bfalse;
}

// Turns a box into an MFVec3f object for getBBox and getBBoxCached. A box that was not found or is
// empty becomes false, so a script can test the result directly.
VsValue boxValue(const BBox3<float>& box, bool found, VsContext* ctx)
{
    if (!found || box.IsEmpty())
        return VsValue::bfalse;
    VsField* object = VsField::create(SnMFVec3fClass, VsField::ReadWrite, newMFVec3f(box, ctx), 0);
    return object ? VsValue(object) : VsValue::bfalse;
}

// Measures the box by running a traversal from this node, so nodes above it are not visited. The
// attributes must be initialized before Traverse. Returns false for an empty box.
bool traversedBox(SnNode* node, BBox3<float>& box)
{
    GBBoxTraversal t;
    t.InitializeAttributes();
    node->Traverse(t);
    box = t.worldBox;
    return !box.IsEmpty();
}

VsValue getBBox(NodeCall& c)
{
    BBox3<float> box;
    const bool found = traversedBox(c.node, box);
    return boxValue(box, found, c.ctx);
}

// Groups answer from getBBoxCached; other nodes have no such call here and are traversed each
// time, just as in getBBox.
VsValue getBBoxCached(NodeCall& c)
{
    BBox3<float> box;
    auto* group = dynamic_cast<SnGroup*>(c.node);
    const bool found = group ? group->getBBoxCached(box) : traversedBox(c.node, box);
    return boxValue(box, found, c.ctx);
}

// Two failures are kept apart: false means the node is no texture or the options argument is
// missing or unreadable, null means the texture produced no pixel texture.
VsValue createPixelTexture(NodeCall& c)
{
    auto* texture = dynamic_cast<SnTexture*>(c.node);
    if (!texture)
        return VsValue::bfalse;
    GString options;
    if (c.args.getLength() < 1 || !getArg(c.args, 0, c.ctx, options))
        return VsValue::bfalse;
    SnPixelTexture* made = nullptr;
    texture->GetPixelTexture(made, options.getString());
    if (!made)
        return VsValue::null;
    // Keeps the new node referenced until nodeValue has put it into the result's field; the
    // Release afterwards drops only this temporary reference.
    made->AddRef();
    VsValue out = nodeValue(made);
    made->Release();
    return out;
}

VsValue subNodeById(NodeCall& c)
{
    GString path;
    if (!nameArgument(c, path))
        return badArgument(c);
    SnNode* found = getSubNodeById(c.node, path.getString());
    return found ? nodeValue(found) : VsValue::null;
}

// Shared by toVrmlString and toX3DString, which differ only in format. The options argument may be
// left out; a missing or empty one reaches the writer as nullptr. If writing fails the result is
// undefined, not an empty string.
VsValue written(NodeCall& c, GFileFormat format)
{
    GString options;
    if (c.args.getLength() >= 1)
        getArg(c.args, 0, c.ctx, options);
    GString out;
    if (!GioTraversal::WriteString(c.node, format,
                                   options.getLength() ? options.getString() : nullptr, out))
        return VsValue::nothing;
    return text(out.getString());
}

VsValue toVrmlString(NodeCall& c)
{
    return written(c, kFormatVrml);
}

VsValue toX3DString(NodeCall& c)
{
    return written(c, kFormatX3D);
}

struct NodeMethod {
    const char* name;
    VsValue (*run)(NodeCall&);
};

// Script names and their handlers, searched from the top by nodeMethod. A new method needs a
// handler taking NodeCall& and a row here. The handler for getSubNodeById is named subNodeById
// because it calls the free function getSubNodeById itself.
const NodeMethod nodeMethods[] = {
    {"getType", getType},
    {"getName", getName},
    {"getDbgId", getDbgId},
    {"copy", copy},
    {"getNumFields", getNumFields},
    {"getFieldInfo", getFieldInfo},
    {"getFieldDefault", getFieldDefault},
    {"hasField", hasField},
    {"getField", getField},
    {"getEventIn", getEventIn},
    {"hasEventIn", hasEventIn},
    {"setEventIn", setEventIn},
    {"getEventOut", getEventOut},
    {"hasEventOut", hasEventOut},
    {"getMatrix", getMatrix},
    {"setMatrix", setMatrix},
    {"getBBox", getBBox},
    {"getBBoxCached", getBBoxCached},
    {"createPixelTexture", createPixelTexture},
    {"getSubNodeById", subNodeById},
    {"toVrmlString", toVrmlString},
    {"toX3DString", toX3DString},
};

}  // namespace

// Compares the name exactly, including case, with each table row and runs the first match. True
// means only that the name is known: a handler that rejects its arguments still gives true, with
// undefined in result. On false, result is left untouched.
bool VsSFNode::nodeMethod(SnNode* node, const GName& name, VsExprList* args, VsContext* ctx,
                          VsValue& result)
{
    for (const NodeMethod& m : nodeMethods) {
        if (std::strcmp(name.getString(), m.name) != 0)
            continue;
        // Stands in for a null args, so handlers can ask for the length without a null check. It
        // is declared before call, which refers to it, and lives until the handler returns.
        VsExprList none;
        NodeCall call {node, name, args ? *args : none, ctx};
        result = m.run(call);
        return true;
    }
    return false;
}
