#include "script/SnScript.h"

#include "io/SnReadError.h"
#include "io/SnTextParser.h"
#include "scenegraph/SnCopyContext.h"
#include "scenegraph/SnField.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnSFNode.h"

RT_IMPLEMENT_TYPE(SnScript, SnNode)
SN_NODE_IMPLEMENT_COMMON(SnScript)

SnScript::SnScript()
{
    {
        SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
        r.field("url", url, SnFieldKindExposedField);
        r.field("directOutput", directOutput, SnFieldKindField);
        r.field("mustEvaluate", mustEvaluate, SnFieldKindField);
    }
    instanceFieldData.set(*fieldData);
}

SnScript::~SnScript() = default;

SnFieldData* SnScript::getFieldData() const
{
    return const_cast<SnFieldData*>(&instanceFieldData);
}

SnField* SnScript::adopt(int index) const
{
    while (interfaceFields.getLength() <= index)
        interfaceFields.append(nullptr);
    SnField*& slot = reinterpret_cast<SnField*&>(interfaceFields[index]);
    if (!slot) {
        SnFieldEntry* entry = instanceFieldData.getEntry(index);
        if (entry->defaultValue) {
            slot = entry->defaultValue;
            entry->defaultValue = nullptr;
        } else {
            // A type whose class is not built leaves a hole; indexes stay those of the table.
            slot = entry->createInstance();
        }
        if (slot) {
            // Owning marks a field default; a value read for the declaration stays written.
            const bool wasDefault = slot->isDefaultValue();
            slot->setOwner(const_cast<SnScript*>(this));
            slot->setDefault(wasDefault);
        }
    }
    return slot;
}

SnField* SnScript::getField(int index) const
{
    switch (index) {
    case 0:
        return const_cast<SnMFStringWithFileLocation*>(&url);
    case 1:
        return const_cast<SnSFBool*>(&directOutput);
    case 2:
        return const_cast<SnSFBool*>(&mustEvaluate);
    default:
        break;
    }
    if (index < firstInterfaceField || index >= instanceFieldData.getNumFields())
        return nullptr;
    return adopt(index);
}

SnField* SnScript::getField(const char* name) const
{
    return getField(instanceFieldData.getFieldIndex(name));
}

void SnScript::instanceFields()
{
    for (int i = firstInterfaceField; i < instanceFieldData.getNumFields(); i++)
        adopt(i);
}

bool SnScript::readInstance(SnTextParser* parser)
{
    const bool ok = instanceFieldData.readScriptInterface(parser, this);
    instanceFields();
    if (!ok) {
        SnReadError::post(parser, SnReadErrorSyntax, "Bad interface declaration for Script %s",
                          getName().getString());
        return false;
    }
    return true;
}

SnNode* SnScript::newInstance() const
{
    auto* copy = static_cast<SnScript*>(SnNode::newInstance());
    if (!copy)
        return nullptr;
    for (int i = firstInterfaceField; i < instanceFieldData.getNumFields(); i++) {
        const SnFieldEntry* from = instanceFieldData.getEntry(i);
        auto* e = new SnFieldEntry;
        e->name = from->name;
        e->type = from->type;
        e->kind = from->kind;
        e->valueClass = from->valueClass;
        e->flags = from->flags;
        copy->instanceFieldData.addField(e);
    }
    copy->instanceFieldData.ComputeIds();
    copy->instanceFields();
    return copy;
}

namespace {

// Calls visit for every node that a node-valued field of the script (interface included) holds.
template <class Visit> void forEachHeldNode(const SnScript& script, Visit visit)
{
    const int n = script.getFieldData()->getNumFields();
    for (int i = 0; i < n; i++) {
        SnField* f = script.getField(i);
        if (auto* single = dynamic_cast<SnSFNode*>(f)) {
            if (SnNode* node = single->getValue())
                visit(node);
        } else if (auto* list = dynamic_cast<SnMFNode*>(f)) {
            for (int k = 0; k < list->getNum(); k++)
                if (SnNode* node = list->get1(k))
                    visit(node);
        }
    }
}

}  // namespace

bool SnScript::computeCopyOnInstance(SnCopyContext& context)
{
    if (context.alreadySeen(this))
        return (getFlags() & copyOnInstance) != 0;
    context.setSeen(this);
    if (directOutput.getValue()) {
        // The script may change the nodes it holds directly: each instance needs its own.
        setFlags(copyOnInstance);
        forEachHeldNode(*this, [](SnNode* node) { node->setFlags(copyOnInstance); });
        return true;
    }
    bool any = false;
    forEachHeldNode(*this, [&](SnNode* node) {
        any = (node != this && node->computeCopyOnInstance(context)) || any;
    });
    if (any)
        setFlags(copyOnInstance);
    return (getFlags() & copyOnInstance) != 0;
}
