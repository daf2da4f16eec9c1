/*
 * Connects script values to scene nodes: the object holds or looks up a node, and member access
 * reads its fields, sends it events or calls its methods. Nearly every operation starts from
 * getNode, which resolves the Browser object anew on each use. Reads give plain numbers for the
 * simple types and live objects over the node's own field for the others. Writes to a member are
 * first converted into a temporary field of the event's type and then sent as an event, not stored
 * directly. Nodes that a field does not take are reported and left out on both the assignment and
 * the event path.
 */
#include "script/values/VsSFNode.h"

#include <cstring>
#include <memory>

#include "scenegraph/ISceneScope.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnKindOf.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnNodeFieldTypes.h"
#include "scenegraph/SnReferenceLoops.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFNumber.h"
#include "script/IScriptBrowser.h"
#include "script/SnScript.h"
#include "script/VsRunGuard.h"
#include "script/VsScriptExecutive.h"
#include "script/values/VsNodeLookup.h"

namespace {

// A node that the field of holder does not take is reported, naming the script, and left out.
bool refusedByField(VsContext* ctx, const SnNode* holder, const GName& field, SnNode* node)
{
    if (SnFieldTakesNode(holder, field, node))
        return false;
    const SnScript* script = ctx ? ctx->script : nullptr;
    const char* name =
        script && !script->getName().isEmpty() ? script->getName().getString() : "Script";
    vsError(ctx, "%s: %s in %s", name, SnRefusedNodeText(holder, field, node).c_str());
    return true;
}

// The types whose members read as plain numbers rather than as objects.
bool readsAsNumber(SnFieldClass type)
{
    switch (type) {
    case SnSFBoolClass:
    case SnSFTimeClass:
    case SnSFFloatClass:
    case SnSFInt32Class:
    case SnSFDoubleClass:
        return true;
    default:
        return false;
    }
}

bool isNamed(const GName& name, const char* text)
{
    return std::strcmp(name.getString(), text) == 0;
}

// Sets field (a fresh field of the target's type) from a script value.
void setFromValue(SnField* field, const VsValue& value, VsContext* ctx)
{
    const SnFieldClass type = field->getFieldType();
    if (VsField* object = value.getFieldObject()) {
        SnField* from = object->getField(ctx);
        // A field of the same type is copied whole, with no conversion; the cases below are for
        // other values.
        if (from && from->getFieldType() == type) {
            field->set(from);
            return;
        }
    }
    // A single node given to a list field becomes a list of one. Null or any other value without a
    // node leaves the fresh list empty.
    if (type == SnMFNodeClass) {
        if (SnNode* node = value.getNode(ctx))
            static_cast<SnMFNode*>(field)->append(node);
        return;
    }
    // Borrows the conversion rules of the script class for this type. The last argument marks the
    // field as shared, because it belongs to the caller and must outlive this temporary object.
    if (VsRef<VsField> object {VsField::create(type, VsField::ReadWrite, field, 1)}) {
        object->assign(value, ctx);
        return;
    }
    GString text;
    if (value.getString(ctx, text))
        field->set(text);
}

}  // namespace

VsSFNode* VsSFNode::newField(SnField* field, Permission permission, int shared)
{
    if (!field && !shared)
        field = new SnSFNode;
    return new VsSFNode(field, permission, shared);
}

VsSFNode* VsSFNode::newBrowser()
{
    // Read-only makes assign refuse to replace the node; the field stays unused because getNode
    // takes the other branch.
    VsSFNode* browser = newField(nullptr, ReadOnly, 0);
    browser->followsBrowser = true;
    return browser;
}

SnNode* VsSFNode::getNode(VsContext* ctx) const
{
    if (followsBrowser) {
        // The browser comes from the script in the calling context, so one object can answer
        // differently for different scripts, and null without a context or script.
        IScriptBrowser* browser =
            ctx && ctx->script ? IScriptBrowser::From(ctx->script->getBrowser()) : nullptr;
        return browser ? browser->GetBrowserNode() : nullptr;
    }
    SnField* f = getField(ctx);
    return f ? static_cast<SnSFNode*>(f)->getValue() : nullptr;
}

void VsSFNode::setNode(VsContext* ctx, SnNode* node)
{
    SnField* f = getField(ctx);
    // Storing a node that would make the field contain itself is refused before the type test, and
    // the old value stays.
    if (!f || SnRefuseSelfContaining(*f, node))
        return;
    // Only a field that belongs to a node has a declared set of node types to check against; a
    // free-standing script variable skips this test.
    if (const SnNode* holder = f->getOwner()) {
        const int index = holder->getFieldIndex(f);
        if (index >= 0 && refusedByField(ctx, holder, holder->getFieldName(index), node))
            return;  // the field keeps what it held
    }
    static_cast<SnSFNode*>(f)->set(node, true);
}

VsValue VsSFNode::assign(const VsValue& value, VsContext* ctx)
{
    if (permission == ReadOnly)
        return VsValue::nothing;
    switch (value.tag) {
    case VsValue::Undefined:
    case VsValue::Null:
        setNode(ctx, nullptr);
        return value;
    case VsValue::Node:
        setNode(ctx, value.node);
        return value;
    // A number is reported and also clears the field, whereas an object of the wrong type, further
    // down, is reported and leaves the field as it was.
    case VsValue::Number:
        vsError(ctx, "script error: SFNode Variable Assigment, type mismatch in %s");
        setNode(ctx, nullptr);
        return value;
    default:
        break;
    }
    if (VsField* other = value.getFieldObject()) {
        if (other->getFieldType() == SnSFNodeClass) {
            // The node is fetched through getNode rather than from the other object's field, so
            // assigning the Browser object stores the browser's current node.
            setNode(ctx, static_cast<VsSFNode*>(other)->getNode(ctx));
            return value;
        }
        vsError(ctx, "script error: Variable Assigment, type mismatch in %s");
        return value;
    }
    if (value.tag == VsValue::Error) {
        vsError(ctx, "script error: Variable Assigment, bad expression in %s");
        return value;
    }
    return VsField::assign(value, ctx);
}

namespace {

// The entry a member read stands for (name or name_changed, fields included), or -1.
int eventOutIndex(SnNode* node, const GName& name)
{
    const SnFieldData* table = node->getFieldData();
    return table ? table->getEventOutIndex(node, name.getString(), true) : -1;
}

// A live object over the node's field (holding the node), or null for a type without a class.
VsField* liveObject(SnNode* node, SnField* field)
{
    VsField* object = VsField::create(field->getFieldType(), VsField::ReadWrite, field, 1);
    if (object)
        object->holdNode(node);
    return object;
}

// A node value for a field of holder without the nodes the field does not take: a single node
// refused sends nothing (false); a list goes on without the refused ones.
bool keepTakenNodes(VsContext* ctx, SnNode* holder, const GName& field, SnField& value)
{
    if (auto* single = dynamic_cast<SnSFNode*>(&value))
        return !refusedByField(ctx, holder, field, single->getValue());
    // Runs from the end so that deleting an element does not shift the ones still to be tested.
    if (auto* list = dynamic_cast<SnMFNode*>(&value))
        for (int i = list->getNum() - 1; i >= 0; i--)
            if (refusedByField(ctx, holder, field, list->get1(i)))
                list->deleteElement(i);
    return true;
}

}  // namespace

// Member reads, writes and node methods act on the node whatever the object's permission: the
// read-only Browser object still writes its player's fields.
VsValue VsSFNode::evaluateMember(const GName& name, VsContext* ctx)
{
    SnNode* node = getNode(ctx);
    if (!node)
        return VsValue::nothing;
    const int index = eventOutIndex(node, name);
    if (index < 0) {
        vsError(ctx, "Node %s has no eventOut %s in %s", node->GetType(), name.getString());
        return VsValue::nothing;
    }
    // An entry can exist without a field behind it, so the pointer is tested separately from the
    // index.
    SnField* field = node->getField(index);
    if (!field) {
        if (isNamed(name, "exec") && dynamic_cast<SnScript*>(node))
            vsError(ctx, "Access to script executive not supported this way in %s.");
        return VsValue::nothing;
    }
    // This type is read directly as a number, before any script object is made for it.
    if (field->getFieldType() == SnSFLongClass)
        return VsValue(double(static_cast<SnSFLong*>(field)->getValue()));
    VsRef<VsField> object {liveObject(node, field)};
    if (!object)
        return VsValue::nothing;
    // Simple types are read out here and the temporary object is dropped, so the script gets a
    // snapshot. Other types are returned as the object itself, and a later change to it reaches
    // the node's field.
    if (readsAsNumber(object->getFieldType())) {
        VsValue out;
        object->evaluate(out, ctx);
        return out;
    }
    return VsValue(object.get());
}

// Answers an object even for the simple types that evaluateMember turns into numbers, so the
// caller has something that refers to the field. The name exec, when it is no field, gives a
// Script node's executive instead.
VsVar* VsSFNode::evaluateMemberVar(const GName& name, VsContext* ctx)
{
    SnNode* node = getNode(ctx);
    if (!node)
        return nullptr;
    const int index = eventOutIndex(node, name);
    if (index < 0) {
        if (isNamed(name, "exec"))
            if (auto* script = dynamic_cast<SnScript*>(node))
                return script->getExecutive();
        vsError(ctx, "Node %s has no eventOut %s in %s", node->GetType(), name.getString());
        return nullptr;
    }
    SnField* field = node->getField(index);
    if (!field) {
        vsError(ctx, "No Acess to node field %s.%s in %s", node->GetType(), name.getString());
        return nullptr;
    }
    return liveObject(node, field);
}

VsValue VsSFNode::assignMember(const GName& name, const VsValue& value, VsContext* ctx)
{
    SnNode* node = getNode(ctx);
    if (!node)
        return VsValue::nothing;
    const SnFieldData* table = node->getFieldData();
    const int index = table ? table->getEventInIndex(node, name.getString(), true) : -1;
    const SnFieldEntry* entry = index >= 0 ? node->getFieldEntry(index) : nullptr;
    if (!entry) {
        vsError(ctx, "Node %s has no eventIn %s in %s", node->GetType(), name.getString());
        return VsValue::nothing;
    }
    // An object must match the event's type exactly; only values that are not field objects are
    // converted.
    if (VsField* object = value.getFieldObject();
        object && object->getFieldType() != entry->valueClass) {
        vsError(ctx, "type mismatch for member %s in %s ", name.getString());
        return VsValue::nothing;
    }
    std::unique_ptr<SnField> value1 {entry->createInstance()};
    // Made only to find out whether the type has a script class to convert with; setFromValue
    // makes its own. Being declared after value1, it is destroyed first, while the field it refers
    // to still exists.
    VsRef<VsField> converter {
        value1 && !value.getFieldObject()
            ? VsField::create(entry->valueClass, VsField::ReadWrite, value1.get(), 1)
            : nullptr};
    if (!value1 || (!value.getFieldObject() && !converter)) {
        vsError(ctx, "Node %s.%s bad value in %s", node->GetType(), name.getString());
        return VsValue::nothing;
    }
    setFromValue(value1.get(), value, ctx);
    // A refused single node sends no event at all, while a list is sent without its refused
    // members. The script gets its value back in either case.
    if (!keepTakenNodes(ctx, node, entry->name, *value1))
        return value;
    VsRunGuard::HostService service(ctx);
    // Held while the event runs: a handler may drop the node from the scene.
    node->AddRef();
    SnNode::sendEventIn(value1.get(), node, short(index));
    node->Release();
    return value;
}

// Tries the kinds of node in a fixed order, and the first that applies answers: browser methods,
// methods known for the node, then the names defined in a scene. What is left goes to the base
// class, except for navigators.
VsValue VsSFNode::callMember(const GName& name, VsExprList* args, VsContext* ctx)
{
    SnNode* node = getNode(ctx);
    if (!node)
        return VsValue::nothing;
    VsRunGuard::HostService service(ctx);
    if (auto* browser = IScriptBrowser::From(node))
        return browserMethodEvaluate(browser, name, args, ctx);
    VsValue result;
    if (nodeMethod(node, name, args, ctx, result))
        return result;
    if (auto* scene = dynamic_cast<ISceneScope*>(node)) {
        VsExprList none;
        return NameSpace_MethodEvaluate(scene->getNameSpace(), name, args ? *args : none, ctx);
    }
    // A GeoNavigator offers scripts no methods: every call is reported and answers undefined.
    if (SnIsKindOf(node, "SnGeoNavigator")) {
        vsError(ctx, "script error: Bad GeoNavigator method call %s in %s", name.getString());
        return VsValue::nothing;
    }
    return VsField::callMember(name, args, ctx);
}

// Starts from no argument, a node object or text. No argument, null and undefined leave the field
// as it is; text is read by the field's own set. Errors are reported, and the object itself is
// returned regardless.
VsValue VsSFNode::initCall(VsContext* ctx, VsExprList* args)
{
    const int count = args ? args->getLength() : 0;
    if (count >= 2) {
        vsError(ctx, "bad SFNode constructor in %s");
        return VsValue(this);
    }
    if (count == 0 || !args->get(0))
        return VsValue(this);
    VsValue v;
    args->get(0)->evaluate(v, ctx);
    if (VsField* other = v.getFieldObject(); other && other->getFieldType() == SnSFNodeClass) {
        assign(v, ctx);
        return VsValue(this);
    }
    if (v.tag == VsValue::Undefined || v.tag == VsValue::Null)
        return VsValue(this);
    GString text;
    v.getString(ctx, text);
    if (SnField* f = getField(ctx)) {
        // Owned by the Script node for the read, so the new node gets the script's browser.
        SnScript* script = ctx ? ctx->script : nullptr;
        if (script)
            f->setOwner(script);
        f->setDefault(true);
        VsRunGuard::HostService service(ctx);
        f->set(text);
        // The script's ownership was meant only for the read, so it is removed here. The default
        // flag is then set once more, leaving the finished field marked as default.
        f->clearFlags(SnField::owned);
        f->setDefault(true);
    }
    return VsValue(this);
}

bool VsSFNode::isEqual(const VsField& other, VsContext* ctx) const
{
    if (other.getFieldType() != SnSFNodeClass)
        return false;
    // Compares which node is held, not its contents: two separate nodes with equal fields differ,
    // and two objects without a node are equal.
    return getNode(ctx) == static_cast<const VsSFNode&>(other).getNode(ctx);
}
