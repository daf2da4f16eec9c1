#include "scenegraph/SnProto.h"

#include <vector>

#include "base/Ref.h"
#include "render/GTraversal.h"
#include "render/IBrowserContext.h"
#include "scenegraph/ISceneScope.h"
#include "scenegraph/ISceneWriter.h"
#include "scenegraph/SnCopyContext.h"
#include "scenegraph/SnField.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnFieldList.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnNameSpace.h"
#include "scenegraph/SnParser.h"
#include "scenegraph/SnProtoConnection.h"
#include "scenegraph/SnProtoInstance.h"
#include "scenegraph/SnReadError.h"
#include "scenegraph/SnReferenceLoops.h"
#include "scenegraph/SnRoute.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnTextParser.h"

RT_IMPLEMENT_TYPE(SnProto, SnNode)
SN_NODE_IMPLEMENT_COMMON(SnProto)

SnProto::SnProto()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
}

SnProto::~SnProto()
{
    emptyLists();
    // Nodes on a reference loop hold each other and would outlive the declaration. With the
    // body and the routes gone and no instance left (instances hold the declaration), those that
    // only their loops hold are flushed; one still held from outside (handed out by an event,
    // say) keeps its fields and goes to the browser, which breaks its loop when the world goes.
    if (nodesWithLoops.getNum() > 0 && SnReleaseSelfHeldLoops(nodesWithLoops) > 0)
        if (IBrowserContext* browser = getBrowser())
            browser->addNodesWithLoops(nodesWithLoops);
}

void SnProto::emptyLists()
{
    routes.deleteAll();
    body.deleteAll();
    nested.clear();
}

void SnProto::keepNested(SnProto* declaration)
{
    if (declaration && declaration != this)
        nested.emplace_back(declaration);
}

const char* SnProto::GetType() const
{
    if (!className.isEmpty())
        return className.getString();
    return SnNode::GetType();
}

SnFieldData* SnProto::getFieldData() const
{
    return const_cast<SnFieldData*>(&interfaceData);
}

const SnFieldList::Image* SnProto::prepareImage() const
{
    const int n = interfaceData.getNumFields();
    std::lock_guard<std::mutex> lock(imageLock);
    if (imageFieldCount.load(std::memory_order_relaxed) != n) {
        auto made = std::make_unique<SnFieldList::Image>();
        const SnFieldList::Image* prepared = made->prepare(interfaceData) ? made.get() : nullptr;
        if (prepared)
            images.push_back(std::move(made));
        image.store(prepared, std::memory_order_relaxed);
        imageFieldCount.store(n, std::memory_order_release);
    }
    return image.load(std::memory_order_relaxed);
}

SnField* SnProto::getField(int) const
{
    return nullptr;
}

int SnProto::addRoute(SnNode* from, int fromIndex, SnNode* to, int toIndex)
{
    auto* route = new SnRoute;
    route->set(from, fromIndex, to, toIndex);
    routes.append(route);
    return 1;
}

SnProto* SnProto::getProto()
{
    return this;
}

SnProto* SnProto::getProto(GTraversal&)
{
    return this;
}

SnNode* SnProto::getFirstNode()
{
    return body.getNum() > 0 ? body.get1(0) : nullptr;
}

SnNode* SnProto::createInstance(ISceneScope*)
{
    return SnProtoInstance::Make(this);
}

SnNode* SnProto::newInstance() const
{
    auto* copy = static_cast<SnProto*>(SnNode::newInstance());
    if (!copy)
        return nullptr;
    copy->className = className;
    for (int i = 0; i < interfaceData.getNumFields(); i++) {
        const SnFieldEntry* from = interfaceData.getEntry(i);
        auto* e = new SnFieldEntry;
        e->name = from->name;
        e->type = from->type;
        e->kind = from->kind;
        e->valueClass = from->valueClass;
        e->flags = from->flags;
        e->defaultValue = from->defaultValue ? from->defaultValue->copy() : nullptr;
        copy->interfaceData.addField(e);
    }
    copy->interfaceData.ComputeIds();
    return copy;
}

int SnProto::Unload(GTraversal& walk)
{
    // The body is a template: its nodes let go of what they loaded, but none may file itself
    // with the walk's player (a sensor met by a walk does), or it would run as part of the world.
    IBrowserContext* player = walk.player;
    walk.player = nullptr;
    int result = 0;
    for (int i = 0; i < body.getNum(); i++)
        if (SnNode* node = body.get1(i))
            result = node->Traverse(walk);
    walk.player = player;
    return result;
}

void SnProto::releaseLoaded()
{
    for (const Ref<SnProto>& declaration : nested)
        if (declaration)
            declaration->releaseLoaded();
}

bool SnProto::flushNodeFields()
{
    emptyLists();
    return SnNode::flushNodeFields();
}

// ---- reading

SnProto* SnProto::read(SnTextParser* parser)
{
    GName name;
    if (!parser->read(name, true)) {
        SnReadError::post(parser, SnReadErrorSyntax, "PROTO name expected");
        return nullptr;
    }
    auto* proto = new SnProto;
    proto->setClassName(name);
    if (parser->scene) {
        proto->attachBrowser(parser->scene->getSceneNode()->getBrowser());
    }
    if (!proto->interfaceData.readProtoInterface(parser, proto, false)) {
        SnReadError::post(parser, SnReadErrorSyntax, "Bad interface specifications for PROTO %s",
                          name.getString());
        delete proto;
        return nullptr;
    }
    proto->interfaceData.ComputeIds();

    // The body has a scope of its own for DEF, USE and nested PROTO names, and ROUTEs, IS links
    // and nested declarations inside it know their PROTO.
    Ref<SnNameSpace> scope = new SnNameSpace;
    parser->pushNameSpace(scope);
    SnProto* enclosing = parser->proto;
    parser->proto = proto;

    bool ok = false;
    char c = 0;
    if (!parser->read(c) || c != '{') {
        SnReadError::post(parser, SnReadErrorSyntax, "(PROTO %s) Expected '%c'; got '%c' ",
                          name.getString(), '{', c);
    } else {
        const bool bodyRead = proto->body.readValueList(parser, '}');
        proto->body.setDefault(false);
        c = 0;
        if (!parser->read(c) || c != '}')
            SnReadError::post(parser, SnReadErrorSyntax, "(PROTO %s) Expected '%c'; got '%c'",
                              name.getString(), '}', c);
        else
            ok = bodyRead;
    }

    parser->proto = enclosing;
    parser->popNameSpace();
    if (!ok) {
        scope.Clear();
        for (int i = 0; i < proto->body.getNum(); i++)
            parser->dropNode(proto->body.get1(i));
        // Something read in the body may already hold the declaration.
        if (proto->getRefCount() > 0)
            proto->emptyLists();
        else
            delete proto;
        return nullptr;
    }

    proto->markCopies();
    proto->findLoops();

    parser->addProto(name, proto);
    proto->setName(name);
    if (enclosing)
        enclosing->keepNested(proto);
    else if (parser->scene)
        parser->scene->addProto(proto);
    return proto;
}

// ---- IS links
//
// With I the kind of the interface entry and N the kind of the node's field entry (0 field,
// 1 exposedField, 2 eventIn, 3 eventOut, 4 eventIn handled by a method): fields and exposed
// fields on both sides get a field link (the instance's value is copied in); any interface kind
// but field gets an event link, routed in when both sides accept input and out when both give
// output; an eventOut interface also copies the body value out when an instance is made.

static bool acceptsInput(int kind)
{
    return kind == SnFieldKindExposedField || kind == SnFieldKindEventIn ||
        kind == SnFieldKindEventInHandler;
}

static bool givesOutput(int kind)
{
    return kind == SnFieldKindExposedField || kind == SnFieldKindEventOut;
}

bool SnProto::typesMatch(SnParser* parser, const SnFieldEntry* nodeEntry, const GName& nodeField,
                         const SnFieldEntry* interfaceEntry, const GName& interfaceField)
{
    if (nodeEntry->type && interfaceEntry->type && nodeEntry->type->IsA(interfaceEntry->type))
        return true;
    SnReadError::post(parser, SnReadErrorTypeMismatch, "%s IS %s ,type mismatch ",
                      nodeField.getString(), interfaceField.getString());
    return false;
}

void SnProto::linkEvents(SnNode* node, int nodeIndex, int interfaceIndex, bool withFieldLink)
{
    const int I = interfaceData.getEntry(interfaceIndex)->kind;
    const int N = node->getFieldEntry(nodeIndex)->kind;
    if (withFieldLink && N < 2 && I < 2) {
        auto* link = new SnProtoFieldIsConnection;
        link->proto = this;
        link->interfaceIndex = interfaceIndex;
        link->nodeFieldIndex = nodeIndex;
        link->input = acceptsInput(I);
        node->addConnection(link, false);
    }
    if (I != SnFieldKindField) {
        auto* link = new SnProtoEventIsConnection;
        link->proto = this;
        link->interfaceIndex = interfaceIndex;
        link->nodeFieldIndex = nodeIndex;
        link->routeIn = acceptsInput(I) && acceptsInput(N);
        link->routeOut = givesOutput(I) && givesOutput(N);
        link->copyValue = I == SnFieldKindEventOut;
        node->addConnection(link, false);
    }
    node->setFlags(copyOnInstance);
}

int SnProto::DoIs(SnParser* parser, SnNode* node, SnField*, const GName& nodeField,
                  const GName& interfaceField)
{
    const SnFieldData* fd = node ? node->getFieldData() : nullptr;
    const int nodeIndex = fd ? fd->getFieldIndex(nodeField.getString()) : -1;
    if (nodeIndex < 0) {
        SnReadError::post(parser, SnReadErrorSyntax, "%s IS %s ,no such Event in Node",
                          nodeField.getString(), interfaceField.getString());
        return 1;
    }
    const int interfaceIndex = interfaceData.getFieldIndex(interfaceField.getString());
    if (interfaceIndex < 0) {
        SnReadError::post(parser, SnReadErrorSyntax, "%s IS %s ,no such Event in PROTO interface",
                          node->getFieldName(nodeIndex).getString(), interfaceField.getString());
        return 1;
    }
    if (!typesMatch(parser, fd->getEntry(nodeIndex), nodeField,
                    interfaceData.getEntry(interfaceIndex), interfaceField))
        return 1;
    linkEvents(node, nodeIndex, interfaceIndex, true);
    return 1;
}

int SnProto::AddIs(SnParser* parser, SnNode* node, const GName& nodeField,
                   const GName& interfaceField)
{
    SnFieldData* fd = node ? node->getFieldData() : nullptr;
    int nodeIndex = -1;
    if (fd) {
        nodeIndex = fd->getFieldIndex(nodeField.getString());
        if (nodeIndex < 0)
            nodeIndex = fd->getEventInIndex(node, nodeField.getString(), false);
        if (nodeIndex < 0)
            nodeIndex = fd->getEventOutIndex(node, nodeField.getString(), false);
    }
    if (nodeIndex < 0) {
        SnReadError::post(parser, SnReadErrorSyntax, "%s IS %s ,no such event in Node",
                          nodeField.getString(), interfaceField.getString());
        return 1;
    }
    const int interfaceIndex = interfaceData.getFieldIndex(interfaceField.getString());
    if (interfaceIndex < 0) {
        SnReadError::post(parser, SnReadErrorSyntax, "%s IS %s ,no such event in PROTO interface",
                          node->getFieldName(nodeIndex).getString(), interfaceField.getString());
        return 1;
    }
    const SnFieldEntry* nodeEntry = fd->getEntry(nodeIndex);
    if (!typesMatch(parser, nodeEntry, nodeField, interfaceData.getEntry(interfaceIndex),
                    interfaceField))
        return 1;
    const int I = interfaceData.getEntry(interfaceIndex)->kind;
    if (I == SnFieldKindField || I == SnFieldKindExposedField) {
        SnField* field = node->getField(nodeIndex);
        if (field) {
            auto* link = new SnProtoIsConnection;
            link->proto = this;
            link->interfaceIndex = interfaceIndex;
            field->addConnection(link, false);
        }
        node->setFlags(copyOnInstance);
        if (I == SnFieldKindField && field)
            return 1;
    }
    if (I > SnFieldKindEventInHandler) {
        node->setFlags(copyOnInstance);
        return 1;
    }
    linkEvents(node, nodeIndex, interfaceIndex, true);
    return 1;
}

int SnProto::readEventTranslation(SnTextParser* parser, SnNode* node, const GName& eventName,
                                  int index)
{
    GName keyword, interfaceField;
    // Only the keyword IS may stand between the event and the interface name.
    if (!parser->read(keyword, true) || keyword != GName("IS") ||
        !parser->read(interfaceField, true)) {
        SnReadError::post(parser, SnReadErrorSyntax,
                          "Couldn't read IS source field/event field \"%s\"",
                          eventName.getString());
        return 0;
    }
    const int interfaceIndex = interfaceData.getFieldIndex(interfaceField.getString());
    if (interfaceIndex < 0) {
        SnReadError::post(parser, SnReadErrorSyntax, "%s IS %s ,no such Event in PROTO interface",
                          eventName.getString(), interfaceField.getString());
        return 1;
    }
    const SnFieldEntry* nodeEntry = node ? node->getFieldEntry(index) : nullptr;
    if (!nodeEntry)
        return 1;
    if (!typesMatch(parser, nodeEntry, eventName, interfaceData.getEntry(interfaceIndex),
                    interfaceField))
        return 1;
    linkEvents(node, index, interfaceIndex, false);
    return 1;
}

// ---- copy marking and loops

void SnProto::markCopies()
{
    // First pass: what carries an IS link, what a body ROUTE needs, and everything above them.
    {
        SnCopyContext context;
        bool any = interfaceData.computeDefaultsCopyOnInstance(context);
        any = body.computeCopyOnInstance(context) || any;
        any = routes.computeCopyOnInstance(context) || any;
        if (any)
            setFlags(copyOnInstance);
    }
    // Second pass: the route rules may have marked nodes that the first pass had already
    // visited; carry their flags upward.
    SnCopyContext context;
    computeCopyOnInstance(context);
    if (body.computeCopyOnInstance(context))
        setFlags(copyOnInstance);
}

void SnProto::findLoops()
{
    SnLoopFinder finder(nodesWithLoops);
    for (int i = 0; i < body.getNum(); i++)
        finder.visit(body.get1(i), 0);
}

int SnProto::Do(ISceneWriter& writer)
{
    return writer.DoProto(this);
}
