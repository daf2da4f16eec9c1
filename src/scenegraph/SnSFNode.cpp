/*
 * Keeps a child node tied to its field by two links: the reference the field holds and the owner
 * entry, which is made only while the field has an owner. Parser input, assignment, interpolation
 * and the text NULL all go through set(SnNode*, bool), which moves both links together. The
 * constructor takes the reference alone, so the owner entry waits for a later set.
 */
#include "scenegraph/SnSFNode.h"

#include <cstring>

#include "base/Ref.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnNodeFieldTypes.h"
#include "scenegraph/SnTextParser.h"

RT_IMPLEMENT_TYPE(SnSFNode, SnSField)

SnSFNode::SnSFNode(SnNode* n) : node(n)
{
    if (node)
        node->AddRef();
}

SnSFNode::~SnSFNode()
{
    // The field is emptied first, so code run by removeOwner or Release finds no node here.
    SnNode* held = node;
    node = nullptr;
    if (held) {
        if (SnNode* owner = getOwner())
            held->removeOwner(owner);
        held->Release();
    }
}

void SnSFNode::set(SnNode* n, bool notify)
{
    SnNode* owner = getOwner();
    // This also runs when n is the node already held: it is linked again below, so a repeated set
    // keeps one entry and the same reference, yet still clears default and notifies.
    if (node && owner)
        node->removeOwner(owner);
    if (n != node) {
        if (owner)
            SnNode::noteStructureChange(owner);
        // n is held before the old node goes: the old node may be what holds it.
        SnNode* old = node;
        if (n)
            n->AddRef();
        node = n;
        if (old)
            old->Release();
    }
    setDefault(false);
    if (node && owner) {
        node->addOwner(owner);
        // A node that already has a browser keeps it.
        if (!node->getBrowser())
            node->setBrowser(owner->getBrowser());
    }
    if (notify)
        OnChanged();
}

bool SnSFNode::readValue(SnTextParser* parser)
{
    SnNode* read = nullptr;
    bool ok;
    {
        const SnVolumeFieldScope volume(*this);
        ok = SnNode::read(parser, read);
    }
    const Ref<SnNode> held(read);  // a refused node is released here once nothing holds it
    if (!SnReadNodeTaken(parser, *this, read)) {
        // The field keeps what it held: an empty one is at its default again.
        if (!node)
            setDefault(true);
        return ok;
    }
    set(read, true);
    return ok;
}

bool SnSFNode::set(const char* text)
{
    if (text && std::strcmp(text, "NULL") == 0) {
        set((SnNode*)nullptr, true);
        return true;
    }
    // Default is cleared and the change notified even when the text could not be read.
    const bool ok = SnNode::readFieldFromString(*this, text);
    setDefault(false);
    OnChanged();
    return ok;
}

bool SnSFNode::get(GString& text) const
{
    if (!node) {
        text = "NULL";
        return true;
    }
    GString result(node->GetType());
    result += "{ }";
    text = result;
    return false;
}

SnField& SnSFNode::operator=(const SnField& other)
{
    set(static_cast<const SnSFNode&>(other).node, true);
    return *this;
}

int SnSFNode::InterpolateFrom(SnField* from, SnField* to, float t)
{
    const SnField* source = t < 0.5f ? from : to;
    set(source ? static_cast<const SnSFNode*>(source)->node : nullptr, true);
    return 1;
}

bool SnSFNode::computeCopyOnInstance(SnCopyContext& ctx)
{
    if (!node)
        return false;
    SnNode* owner = getOwner();
    // A node held by its own field answers from its flag, without recursing into itself.
    if (node == owner)
        return (owner->getFlags() & SnNode::copyOnInstance) != 0;
    return node->computeCopyOnInstance(ctx);
}
