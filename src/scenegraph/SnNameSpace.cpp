#include "scenegraph/SnNameSpace.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/Ref.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnMFString.h"

SN_NODE_IMPLEMENT(SnNameSpace, SnNode)

namespace {

uintptr_t keyOf(const GName& name)
{
    return SnDict::Key(name.getEntry());
}

void removeFromList(ArrayNode<SnNode*>& list, SnNode* node)
{
    const int n = list.getLength();
    for (int i = n - 1; i >= 0; --i) {
        if (list[i] != node)
            continue;
        Ref<SnNode> held = node;  // the shift below may drop the list's last reference
        for (int j = i; j < n - 1; ++j)
            list.Set(j, list[j + 1]);
        list.Resize(n - 1);
        return;
    }
}

}  // namespace

SnNameSpace::SnNameSpace()
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
}

SnNameSpace::~SnNameSpace()
{
    parsedNodes.Resize(0);
}

SnNode* SnNameSpace::findNode(const GName& name) const
{
    void* value = nullptr;
    defs.find(keyOf(name), value);
    return static_cast<SnNode*>(value);
}

SnNode* SnNameSpace::findNode_NoHashTableInsert(const char* name) const
{
    const SnNameEntry* entry = name ? SnNameEntry::haveString(name) : nullptr;
    return entry ? findNode(GName(entry)) : nullptr;
}

bool SnNameSpace::addNode(const GName& name, SnNode* node, bool addToList)
{
    const bool added = defs.enter(keyOf(name), node);
    if (addToList && node)
        parsedNodes.Append(node);
    return added;
}

bool SnNameSpace::addNode(SnNode* node, bool addToList)
{
    if (!node || node->getName().isEmpty())
        return false;
    return addNode(node->getName(), node, addToList);
}

bool SnNameSpace::removeNode(const GName& name, SnNode* node, bool removeFromParsed)
{
    bool removed = false;
    if (findNode(name) == node && node)
        removed = defs.remove(keyOf(name));
    if (removeFromParsed && node)
        removeFromList(parsedNodes, node);
    return removed;
}

bool SnNameSpace::removeNode(SnNode* node, bool removeFromParsed)
{
    if (!node)
        return false;
    if (node->getName().isEmpty()) {
        if (removeFromParsed)
            removeFromList(parsedNodes, node);
        return false;
    }
    return removeNode(node->getName(), node, removeFromParsed);
}

bool SnNameSpace::addProto(const GName& name, SnProto* proto)
{
    return protos.enter(keyOf(name), proto);
}

SnProto* SnNameSpace::findProto(const GName& name, bool searchOuter) const
{
    // Asked for every node read: most scopes declare no PROTO at all.
    for (const SnNameSpace* scope = this; scope; scope = searchOuter ? scope->outer : nullptr) {
        void* value = nullptr;
        if (!scope->protos.isEmpty() && scope->protos.find(keyOf(name), value))
            return static_cast<SnProto*>(value);
    }
    return nullptr;
}

void SnNameSpace::flushParsedNodes()
{
    // A node held by nothing but this list (one left inside a node that failed to read) dies
    // with the flush: its binding goes first, so the name never reaches a deleted node. Each
    // node is checked and released in one visit, as a walk over a big world's nodes is cache
    // misses; a node that only a node flushed before it held is met alone, and goes the same way.
    ArrayNode<SnNode*> parsed(std::move(parsedNodes));
    for (int i = 0; i < parsed.getLength(); i++) {
        SnNode* node = parsed[i];
        if (node && node->getRefCount() == 1 && !node->getName().isEmpty() &&
            findNode(node->getName()) == node)
            defs.remove(keyOf(node->getName()));
        parsed.Set(i, nullptr);
    }
}

void SnNameSpace::deleteAll()
{
    defs.clear();
    protos.clear();
    parsedNodes.Resize(0);
}

void SnNameSpace::listAllNames(Array<GName>& out) const
{
    Array<SnDictEntry*> entries;
    defs.listAll(entries);
    const int n = entries.getLength();
    std::vector<const char*> names;
    names.reserve(n);
    for (int i = 0; i < n; ++i)
        names.push_back(reinterpret_cast<const SnNameEntry*>(entries[i]->key)->string);
    std::sort(names.begin(), names.end(),
              [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
    for (const char* name : names)
        out.Append(GName(name));
}

void SnNameSpace::listAllNodes(SnMFString* out) const
{
    if (!out)
        return;
    Array<GName> names;
    listAllNames(names);
    out->makeRoom(names.getLength(), false);
    for (int i = 0; i < names.getLength(); ++i) {
        out->set1String(names[i].getString(), i);
        out->setDefault(false);
        out->OnChanged();
    }
}
