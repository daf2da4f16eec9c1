#include "script/values/VsSFNode.h"

#include <cstring>

#include "player/GPlayer.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnSFNode.h"
#include "script/SnScript.h"
#include "script/VsScriptExecutive.h"
#include "view/SnNavigator.h"

namespace {

constexpr int kSFNode = 10;
constexpr int kMFNode = 11;

// The types whose members read as plain numbers rather than as objects.
bool readsAsNumber(int type)
{
    switch (type) {
    case 1:   // SFBool
    case 3:   // SFTime
    case 6:   // SFFloat
    case 8:   // SFInt32
    case 33:  // SFDouble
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
    const int type = field->getFieldType();
    if (VsField* object = value.getFieldObject()) {
        SnField* from = object->getField(ctx);
        if (from && from->getFieldType() == type) {
            field->set(from);
            return;
        }
    }
    if (type == kMFNode) {
        if (SnNode* node = value.getNode(ctx))
            static_cast<SnMFNode*>(field)->append(node);
        return;
    }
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
    VsSFNode* browser = newField(nullptr, ReadOnly, 0);
    browser->followsBrowser = true;
    return browser;
}

SnNode* VsSFNode::getNode(VsContext* ctx) const
{
    if (followsBrowser)
        return ctx && ctx->script ? GPlayer::From(ctx->script->getBrowser()) : nullptr;
    SnField* f = getField(ctx);
    return f ? static_cast<SnSFNode*>(f)->getValue() : nullptr;
}

void VsSFNode::setNode(VsContext* ctx, SnNode* node)
{
    if (SnField* f = getField(ctx))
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
    case VsValue::Number:
        vsError(ctx, "script error: SFNode Variable Assigment, type mismatch in %s");
        setNode(ctx, nullptr);
        return value;
    default:
        break;
    }
    if (VsField* other = value.getFieldObject()) {
        if (other->getFieldType() == kSFNode) {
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

SnField* VsSFNode::memberField(SnNode* node, const GName& name, int& index, bool input) const
{
    const SnFieldData* table = node->getFieldData();
    if (!table)
        return nullptr;
    index = input ? table->getEventInIndex(node, name.getString(), true)
                  : table->getEventOutIndex(node, name.getString(), true);
    if (index < 0)
        index = table->getFieldIndex(name.getString());
    if (index < 0)
        return nullptr;
    return node->getField(index);
}

VsValue VsSFNode::evaluateMember(const GName& name, VsContext* ctx)
{
    SnNode* node = getNode(ctx);
    if (!node) {
        vsError(ctx, "script error: member %s of a NULL node in %s", name.getString());
        return VsValue::nothing;
    }
    if (isNamed(name, "exec")) {
        vsError(ctx, "Access to script executive not supported this way in %s.");
        return VsValue::nothing;
    }
    int index = -1;
    SnField* field = memberField(node, name, index, false);
    if (!field) {
        vsError(ctx, "script error: %s is no field of the node in %s", name.getString());
        return VsValue::nothing;
    }
    VsRef<VsField> object {VsField::create(field->getFieldType(), permission, field, 1)};
    if (object)
        object->holdNode(node);
    if (!object) {
        // A type without a script class reads as its text.
        GString text;
        field->get(text);
        VsValue out;
        out.setOwnedText(text.getString(), text.getLength());
        return out;
    }
    if (readsAsNumber(object->getFieldType())) {
        VsValue out;
        object->evaluate(out, ctx);
        return out;
    }
    return VsValue(object.get());
}

VsVar* VsSFNode::evaluateMemberVar(const GName& name, VsContext* ctx)
{
    SnNode* node = getNode(ctx);
    if (!node) {
        vsError(ctx, "script error: member %s of a NULL node in %s", name.getString());
        return nullptr;
    }
    if (isNamed(name, "exec")) {
        auto* script = dynamic_cast<SnScript*>(node);
        return script ? script->getExecutive() : nullptr;
    }
    int index = -1;
    SnField* field = memberField(node, name, index, false);
    VsField* object =
        field ? VsField::create(field->getFieldType(), permission, field, 1) : nullptr;
    if (object)
        object->holdNode(node);
    return object;
}

VsValue VsSFNode::assignMember(const GName& name, const VsValue& value, VsContext* ctx)
{
    if (permission == ReadOnly)
        return VsValue::nothing;
    SnNode* node = getNode(ctx);
    if (!node) {
        vsError(ctx, "script error: member %s of a NULL node in %s", name.getString());
        return VsValue::nothing;
    }
    int index = -1;
    memberField(node, name, index, true);
    const SnFieldEntry* entry = index >= 0 ? node->getFieldEntry(index) : nullptr;
    SnField* value1 = entry ? entry->createInstance() : nullptr;
    if (!value1) {
        vsError(ctx, "script error: %s is no field of the node in %s", name.getString());
        return VsValue::nothing;
    }
    setFromValue(value1, value, ctx);
    // Held while the event runs: a handler may drop the node from the scene.
    node->AddRef();
    SnNode::sendEventIn(value1, node, short(index));
    node->Release();
    delete value1;
    return value;
}

VsValue VsSFNode::callMember(const GName& name, VsExprList* args, VsContext* ctx)
{
    SnNode* node = getNode(ctx);
    if (!node)
        return VsValue::nothing;
    if (auto* player = dynamic_cast<GPlayer*>(node))
        return browserMethodEvaluate(player, name, args, ctx);
    if (node->IsA(SnGeoNavigator::info))
        return SnGeoNavigator::ScriptingMethodEvaluate(name, args, ctx);
    return VsField::callMember(name, args, ctx);
}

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
    if (VsField* other = v.getFieldObject(); other && other->getFieldType() == kSFNode) {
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
        f->set(text);
        f->clearFlags(SnField::owned);
        f->setDefault(true);
    }
    return VsValue(this);
}

bool VsSFNode::isEqual(const VsField& other, VsContext* ctx) const
{
    if (other.getFieldType() != kSFNode)
        return false;
    return getNode(ctx) == static_cast<const VsSFNode&>(other).getNode(ctx);
}
