#include "scenegraph/SnProtoInstance.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "render/IBrowserContext.h"

#include "base/GReporter.h"
#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "render/GTraversal.h"
#include "scenegraph/ISceneWriter.h"
#include "scenegraph/SnCopyContext.h"
#include "scenegraph/SnField.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnNodeFieldTypes.h"
#include "scenegraph/SnNodePool.h"
#include "scenegraph/SnProto.h"
#include "scenegraph/SnProtoConnection.h"
#include "scenegraph/SnReferenceLoops.h"
#include "scenegraph/SnRoute.h"
#include "scenegraph/SnSFNode.h"

RT_IMPLEMENT_TYPE(SnProtoInstance, SnNode)
SN_NODE_IMPLEMENT_COMMON(SnProtoInstance)

namespace {

// Instances entered on this thread and not yet left, across nested traversals.
thread_local int nesting = 0;

// The traversal's load level of prototypes.
constexpr int prototypeLoadMode = 4;

}  // namespace

SnProtoInstance::SnProtoInstance()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
}

SnProtoInstance::SnProtoInstance(SnProto* proto, void* place, size_t placeBytes, bool laterDefaults)
    : SnProtoInstance()
{
    declaration = proto;
    instanceFields(place, placeBytes, laterDefaults);
}

SnProtoInstance::SnProtoInstance(SnProto* proto, const SnFieldList::Image& image, void* place)
    : SnProtoInstance()
{
    declaration = proto;
    fields.makeFields(image, proto->getInterface(), this, place);
    fromImage = true;
    defaultsPending = image.hasLaterDefaults();
}

SnProtoInstance* SnProtoInstance::Make(SnProto* proto)
{
    const SnFieldData* fd = proto ? proto->getFieldData() : nullptr;
    const SnFieldList::Image* image =
        fd && fd == &proto->getInterface() ? proto->instanceImage() : nullptr;
    const size_t fieldBytes = image ? image->getSize() : fd ? SnFieldList::blockSize(*fd) : 0;
    if (fieldBytes == 0)
        return new SnProtoInstance(proto);
    // The instance, then its fields: one allocation, released whole by operator delete.
    constexpr size_t align = SnFieldList::placeAlign;
    constexpr size_t head = (sizeof(SnProtoInstance) + align - 1) / align * align;
    char* memory = static_cast<char*>(SnProtoInstance::operator new(head + fieldBytes));
    try {
        if (image)
            return ::new (memory) SnProtoInstance(proto, *image, memory + head);
        return ::new (memory) SnProtoInstance(proto, memory + head, fieldBytes, true);
    } catch (...) {
        SnProtoInstance::operator delete(memory);
        throw;
    }
}

namespace {

// The head before an instance: the size of the storage taken, keeping the instance aligned.
constexpr size_t storageHead =
    (sizeof(size_t) + SnNodePool::grain - 1) / SnNodePool::grain * SnNodePool::grain;
static_assert(storageHead % alignof(SnProtoInstance) == 0, "the head keeps the instance aligned");

}  // namespace

void* SnProtoInstance::operator new(size_t size)
{
    char* storage = static_cast<char*>(SnNodePool::allocate(storageHead + size));
    *reinterpret_cast<size_t*>(storage) = storageHead + size;
    return storage + storageHead;
}

void SnProtoInstance::operator delete(void* place)
{
    if (!place)
        return;
    char* storage = static_cast<char*>(place) - storageHead;
    SnNodePool::release(storage, *reinterpret_cast<size_t*>(storage));
}

SnProtoInstance::~SnProtoInstance()
{
    // An expansion copies the body's reference loops. Its copies are held also through the
    // interface's IS links, which go with the fields below, so the loops are found before and
    // let go after, as the declaration lets go of its own.
    SnMFNode loops;
    if (SnProto* proto = declaration ? declaration->getProto() : nullptr;
        proto && proto->getNodesWithLoops().getNum() > 0) {
        SnLoopFinder finder(loops);
        for (int i = 0; i < expansionSize(); i++)
            finder.visit(expansionNode(i));
    }
    fieldMap.reset();
    fields.DeleteFields();
    declaration.Clear();
    if (nodes)
        nodes->deleteAll();
    if (loops.getNum() > 0 && SnReleaseSelfHeldLoops(loops) > 0)
        if (IBrowserContext* browser = getBrowser())
            browser->addNodesWithLoops(loops);
}

// ---- interface fields

void SnProtoInstance::instanceFields(void* place, size_t placeBytes, bool laterDefaults)
{
    // A type whose class is not built leaves a hole, so indexes stay those of the interface.
    defaultsPending = false;
    fromImage = false;
    if (const SnFieldData* fd = getFieldData()) {
        fields.makeFields(*fd, this, place, placeBytes, laterDefaults);
        defaultsPending = laterDefaults;
    } else {
        fields.DeleteFields();
    }
}

void SnProtoInstance::settleDefaults() const
{
    defaultsPending = false;
    const SnFieldData* fd = getFieldData();
    if (!fd)
        return;
    // An image prepared since for a grown interface classes the fields it shares alike.
    const SnFieldList::Image* image =
        fromImage && fd == &declaration->getInterface() ? declaration->instanceImage() : nullptr;
    if (image)
        fields.takeDefaults(*fd, *image);
    else
        fields.takeDefaults(*fd);
}

bool SnProtoInstance::readInstance(SnTextParser* parser)
{
    // While the read lasts, fields are read into, not settled.
    const bool pending = defaultsPending;
    defaultsPending = false;
    const bool ok = SnNode::readInstance(parser);
    if (pending)
        settleDefaults();
    return ok;
}

SnFieldData* SnProtoInstance::getFieldData() const
{
    return declaration ? declaration->getFieldData() : fieldData;
}

SnField* SnProtoInstance::getField(int index) const
{
    if (unsigned(index) >= unsigned(fields.getLength()))
        return nullptr;
    if (defaultsPending)
        return settledField(index);  // the common road stays a leaf
    return fields.get(index);
}

SnField* SnProtoInstance::settledField(int index) const
{
    settleDefaults();
    return fields.get(index);
}

SnField* SnProtoInstance::getField(const char* name) const
{
    const SnFieldData* fd = getFieldData();
    return fd ? getField(fd->getFieldIndex(name)) : nullptr;
}

int SnProtoInstance::MapProtoField(int index) const
{
    if (!fieldMap)
        return index;
    return index >= 0 && index < fieldMapSize ? fieldMap[index] : -1;
}

const char* SnProtoInstance::GetType() const
{
    return declaration ? declaration->GetType() : SnNode::GetType();
}

SnMFNode& SnProtoInstance::getNodes()
{
    if (!nodes)
        nodes = std::make_unique<SnMFNode>();
    return *nodes;
}

SnNode* SnProtoInstance::newInstance() const
{
    auto* copy = static_cast<SnProtoInstance*>(SnNode::newInstance());
    if (!copy)
        return nullptr;
    copy->declaration = declaration;
    copy->instanceFields();
    return copy;
}

bool SnProtoInstance::flushNodeFields()
{
    if (nodes)
        nodes->deleteAll();
    expanded = false;
    return SnNode::flushNodeFields();
}

// ---- expansion

bool SnProtoInstance::assignSilently(SnField& to, const SnField& from)
{
    if (!from.IsA(to.Id()))
        return false;
    SnSilentAssignment silent(to);
    to.set(&from);
    return true;
}

bool SnProtoInstance::buildFieldMap(SnProto* proto, GTraversal& t)
{
    const SnFieldData& loaded = proto->getInterface();
    const SnFieldData* declared = getFieldData();
    fieldMapSize = loaded.getNumFields();
    fieldMap.reset(new int32_t[fieldMapSize > 0 ? fieldMapSize : 1]);
    for (int j = 0; j < fieldMapSize; j++) {
        fieldMap[j] = -1;
        const SnFieldEntry* p = loaded.getEntry(j);
        for (int i = 0; declared && i < declared->getNumFields(); i++) {
            const SnFieldEntry* e = declared->getEntry(i);
            if (e->name != p->name)
                continue;
            if (e->kind != p->kind || e->valueClass != p->valueClass) {
                if (GReporter* reporter = t.getReporter())
                    reporter->Warning("EXTERNPROTO %s field type mismatch for %s",
                                      proto->getName().getString(), p->name.getString());
                continue;
            }
            SnField* mine = getField(i);
            if (mine && mine->isDefaultValue() && p->defaultValue) {
                assignSilently(*mine, *p->defaultValue);
                mine->setDefault(true);
            }
            fieldMap[j] = i;
            break;
        }
    }
    return true;
}

bool SnProtoInstance::takenByOwners(GTraversal& t)
{
    bool taken = true;
    for (int o = getNumOwners() - 1; o >= 0; o--) {
        SnNode* owner = getOwner(o);
        const SnFieldData* table = owner ? owner->getFieldData() : nullptr;
        for (int i = 0; table && i < table->getNumFields(); i++) {
            SnField* field = owner->getField(i);
            auto* single = dynamic_cast<SnSFNode*>(field);
            auto* list = dynamic_cast<SnMFNode*>(field);
            if (!(single && single->getValue() == this) && !(list && list->find(this) >= 0))
                continue;
            const GName name = owner->getFieldName(i);
            if (SnFieldTakesNode(owner, name, this))
                continue;
            taken = false;
            if (GReporter* reporter = t.getReporter())
                reporter->Error("%s", SnRefusedNodeText(owner, name, this).c_str());
            // The walk that reached the instance may still stand on it: the player keeps it
            // until its world goes.
            if (!t.player)
                continue;
            SnMFNode kept;
            kept.append(this);
            t.player->addNodesWithLoops(kept);
            if (single)
                single->set(nullptr, true);
            else
                list->remove(this);
        }
    }
    return taken;
}

int SnProtoInstance::Instance(GTraversal& t)
{
    expanded = true;  // a traversal reaching it again does not start over
    if (nodes)
        nodes->deleteAll();
    fieldMap.reset();
    fieldMapSize = 0;
    SnProto* proto = declaration ? declaration->getProto(t) : nullptr;
    if (!proto) {
        expanded = false;
        return 0;
    }
    if (proto != declaration) {
        buildFieldMap(proto, t);
        if (!takenByOwners(t))
            return 0;  // expanded to nothing
    }

    SnCopyContext context(t.player);
    Instance(context, &proto->getBody(), &getNodes());
    SnMFNode& routes = proto->getRoutes();
    for (int i = 0; i < routes.getNum(); i++)
        if (SnNode* route = routes.get1(i))
            InstanceRoute(context, static_cast<SnRoute*>(route));
    expanded = true;
    t.instancesExpanded++;
    noteStructureChange(this);  // the expansion is walked from now on
    // Nodes of the expansion that run on time, take input or load announce themselves. The
    // expansion is counted before it is walked, and what the count keeps of it foreseen.
    if (IBrowserContext* player = t.player) {
        player->CountExpandedInstance();
        std::vector<SnNode*> roots;
        for (int i = 0; i < expansionSize(); i++)
            roots.push_back(expansionNode(i));
        t.nodeVisitLimit = std::min(
            t.nodeVisitLimit + player->CountNewNodes(roots.data(), int(roots.size()), this),
            INT64_MAX / 2);
        for (int i = 0; i < expansionSize(); i++)
            player->RegisterNode(expansionNode(i));
    }
    return 1;
}

Ref<SnNode> SnProtoInstance::InstanceNode(SnCopyContext& context, SnNode* node)
{
    if (!node)
        return nullptr;
    if (context.alreadySeen(node))
        return context.get(node);
    if (!(node->getFlags() & copyOnInstance))
        return node;
    // The caller's reference, taken now so that nothing below can drop the copy.
    Ref<SnNode> copy = node->newInstance();
    if (!copy)
        return nullptr;
    Ref<SnNode> original = node;  // held while its copy is filled
    copy->attachBrowser(context.browser);
    context.put(node, copy);

    const SnFieldData* fd = node->getFieldData();
    const int n = fd ? fd->getNumFields() : 0;
    for (int i = 0; i < n; i++) {
        SnField* f = node->getField(i);
        SnField* to = copy->getField(i);
        if (!f || !to)
            continue;
        bool linked = false;
        for (SnConnectionBase* c = f->getConnections(); c && !linked; c = c->next)
            if (c->IsA(SnProtoIsConnection::info))
                if (SnField* value = static_cast<SnProtoIsConnection*>(c)->eval(this))
                    linked = assignSilently(*to, *value);
        if (linked)
            continue;
        if (f->IsA(SnMFNode::info) && to->IsA(SnMFNode::info)) {
            Instance(context, static_cast<SnMFNode*>(f), static_cast<SnMFNode*>(to));
        } else if (f->IsA(SnSFNode::info) && to->IsA(SnSFNode::info)) {
            Instance(context, static_cast<SnSFNode*>(f), static_cast<SnSFNode*>(to));
        } else if (assignSilently(*to, *f)) {
            to->setDefault(f->isDefaultValue());
        }
    }

    for (SnConnectionBase* c = node->getConnections(); c; c = c->next) {
        if (c->IsA(SnProtoEventIsConnection::info))
            static_cast<SnProtoEventIsConnection*>(c)->instanceRoute(this, copy);
        else if (c->IsA(SnProtoFieldIsConnection::info))
            static_cast<SnProtoFieldIsConnection*>(c)->copyValue(this, copy);
    }

    // A copied Script shares its original's compiled program instead of compiling it again.
    copy->InitializeFromOther(node);
    if (copy->getFlags() & initAfterSetValues)
        copy->InitAfterSetValues();
    return copy;
}

void SnProtoInstance::Instance(SnCopyContext& context, SnMFNode* from, SnMFNode* to)
{
    SnSilentAssignment silent(*to);
    to->deleteAll();
    const int n = from->getNum();
    for (int i = 0; i < n; i++) {
        Ref<SnNode> node = InstanceNode(context, from->get1(i));
        to->SetAt(i, node, false);
    }
    to->setDefault(from->isDefaultValue());
    if (n > 0)
        to->OnChanged();  // may notify is clear: only marks it changed
}

void SnProtoInstance::Instance(SnCopyContext& context, SnSFNode* from, SnSFNode* to)
{
    SnSilentAssignment silent(*to);
    Ref<SnNode> node = InstanceNode(context, from->getValue());
    to->set(node, true);
    to->setDefault(from->isDefaultValue());
}

bool SnProtoInstance::InstanceRoute(SnCopyContext& context, SnRoute* route)
{
    if (!route)
        return false;
    Ref<SnNode> from = InstanceNode(context, route->getFrom());
    Ref<SnNode> to = InstanceNode(context, route->getTo());
    return SnNode::addRoute(from, route->getFromIndex(), to, route->getToIndex(), false);
}

// ---- copy marking inside another PROTO's body

bool SnProtoInstance::computeCopyOnInstance(SnCopyContext& context)
{
    if (context.alreadySeen(this))
        return (getFlags() & copyOnInstance) != 0;
    context.setSeen(this);
    SnProto* proto = declaration ? declaration->getProto() : nullptr;
    if (!proto || (proto->getFlags() & copyOnInstance) || proto->Id() != SnProto::info)
        setFlags(copyOnInstance);
    // The instance's own node-valued fields: a node below that needs a copy makes this one
    // need one too. Every field is visited so that the nodes below are all marked.
    for (int i = 0; i < fields.getLength(); i++) {
        SnField* f = getField(i);
        bool below = false;
        if (f && f->IsA(SnSFNode::info))
            below = static_cast<SnSFNode*>(f)->computeCopyOnInstance(context);
        else if (f && f->IsA(SnMFNode::info))
            below = static_cast<SnMFNode*>(f)->computeCopyOnInstance(context);
        if (below)
            setFlags(copyOnInstance);
    }
    return (getFlags() & copyOnInstance) != 0;
}

// ---- traversals

bool SnProtoInstance::enter(GTraversal& t)
{
    // A PROTO that instantiates itself would expand and traverse without end: either this very
    // instance is reached again from inside its own expansion, or each expansion makes a fresh
    // copy of an instance of the same type.
    if (active || nesting >= maxNesting) {
        GReporter* reporter = t.getReporter();
        if (!loopReported && reporter)
            reporter->Error("PROTO %s instantiates itself; not expanded further\n", GetType());
        loopReported = true;
        return false;
    }
    active = true;
    nesting++;
    return true;
}

void SnProtoInstance::leave()
{
    nesting--;
    active = false;
}

int SnProtoInstance::traverseExpansion(GTraversal& t)
{
    int result = 0;
    for (int i = 0; i < expansionSize(); i++)
        if (SnNode* node = expansionNode(i))
            result = node->Traverse(t);
    return result;
}

int SnProtoInstance::Do(GTraversal& t)
{
    if (!enter(t))
        return GDO_NOTHING;
    if (!expanded)
        Instance(t);
    if (t.traverseAllFields)
        TraverseAllNodeFields(t);
    const int result = traverseExpansion(t);
    leave();
    return result;
}

int SnProtoInstance::Do(GPathTraversal& t)
{
    for (const GPathElement* e = t.currentPath; e; e = e->next)
        if (e->node == this)
            return GDO_NOTHING;  // a reference loop
    if (!enter(t))
        return GDO_NOTHING;
    GPathElement element(this, t.currentPath);
    t.currentPath = &element;
    t.depth++;
    // Path walks that do not load prototypes (picking, finding, counting) see only what is
    // already expanded.
    if (!expanded && t.loadModes[prototypeLoadMode] > 1)
        Instance(t);
    if (t.traverseAllFields) {
        t.registrationValue++;
        TraverseAllNodeFields(t);
        t.registrationValue--;
    }
    element.field = &getNodes();
    int result = 0;
    for (int i = 0; i < expansionSize(); i++) {
        element.index = i;
        if (SnNode* node = expansionNode(i))
            result = node->Traverse(t);
    }
    t.depth--;
    t.currentPath = element.next;
    leave();
    return result;
}

int SnProtoInstance::Unload(GTraversal& walk)
{
    if (expanded && enter(walk)) {
        traverseExpansion(walk);
        leave();
    }
    return 0;
}

SnNode* SnProtoInstance::Eval(GTraversal& t)
{
    if (!enter(t))
        return nullptr;
    if (!expanded)
        Instance(t);
    SnNode* first = expansionSize() > 0 ? expansionNode(0) : nullptr;
    SnNode* result = first ? first->Eval(t) : nullptr;
    leave();
    return result;
}

SnNode* SnProtoInstance::Eval(bool self)
{
    if (!expanded || expansionSize() == 0 || active)
        return nullptr;
    SnNode* first = expansionNode(0);
    if (!first)
        return nullptr;
    active = true;
    SnNode* result = first->Eval(self);
    active = false;
    return result;
}

int SnProtoInstance::Do(ISceneWriter& writer)
{
    return writer.DoProtoInstance(this);
}
