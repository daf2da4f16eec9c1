/*
 * Holds the contents of one world and keeps its node list, name space, route records and
 * declarations in step while they are read, edited, walked and released. Text enters through an
 * SnTextParser that a ParserScope binds to the receiving scene for one read; nodes go straight
 * into a node list, and other statements are recorded by methods such as addRoute, addProto and
 * addMeta. Clean-up follows the parse, because a read that fails part way leaves nodes and routes
 * behind. Releasing the contents has its own order: reference loops are collected while the
 * children are still listed, and broken after the lists are emptied. The recursive lock lets these
 * steps call each other while it is held.
 */
#include "player/SnScene.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/GReporter.h"
#include "base/Ref.h"
#include "io/GioTraversal.h"
#include "io/ReadVrmlFile.h"
#include "player/GPlayer.h"
#include "player/GStreamOnByteArray.h"
#include "player/SnInline.h"
#include "player/SnUpdateCommand.h"
#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "render/GglRenderTraversal.h"
#include "resources/GBufferedInputStream.h"
#include "resources/GStreamFactory.h"
#include "resources/UnpackFolders.h"
#include "scenegraph/GCharInputStream.h"
#include "scenegraph/SnExternProto.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnImportExport.h"
#include "scenegraph/SnMetadata.h"
#include "scenegraph/SnNameSpace.h"
#include "scenegraph/SnProto.h"
#include "scenegraph/SnReferenceLoops.h"
#include "scenegraph/SnRoute.h"
#include "scenegraph/SnTextParser.h"

SN_NODE_IMPLEMENT(SnScene, SnGroup)

namespace {

// Gzip data starts with the bytes 1F 8B. The length test comes first so that empty or one-byte
// text is not read past its end. The casts matter where char is signed: 8B would read as -117
// there and not equal 139.
bool isGzip(const char* text, size_t length)
{
    return length >= 2 && static_cast<unsigned char>(text[0]) == 0x1F &&
        static_cast<unsigned char>(text[1]) == 0x8B;
}

// Binds a scene to the parser for one read and gives the parser back as it was.
class ParserScope {
public:
    // The parser's current scene is saved in the initialiser list, before the body overwrites it.
    ParserScope(SnTextParser& p, SnScene* scene) : parser(p), previous(p.scene)
    {
        parser.scene = scene;
    }
    ~ParserScope()
    {
        // Takes off only as many name spaces as this scope pushed, so those the parser already had
        // stay. Code running inside the scope must leave the parser's stack balanced.
        for (int i = 0; i < pushed; i++)
            parser.popNameSpace();
        parser.scene = previous;
    }
    // The order of calls counts: the name space pushed last lies on top and is the first to be
    // popped.
    void push(SnNameSpace* space)
    {
        parser.pushNameSpace(space);
        pushed++;
    }

private:
    SnTextParser& parser;
    ISceneScope* previous;
    int pushed = 0;
};

}  // namespace

SnScene::SnScene()
    : worldStartTime(-1), worldEndTime(-1), vrml2(true), x3d(true), is2D(false), traceRoutes(false),
      nameSpace(new SnNameSpace)
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerBBoxFields(r);
    addMetadataField(r);
    r.field("profile", profile, SnFieldKindExposedField);
    r.field("components", components, SnFieldKindExposedField);
    registerChildrenField(r);
    r.eventIn("addChildren", SN_FIELD_HANDLER(SnScene::onAddChildren), SnMFNode::info,
              SnMFNodeClass);
    r.eventIn("removeChildren", SN_FIELD_HANDLER(SnScene::onRemoveChildren), SnMFNode::info,
              SnMFNodeClass);
    r.field("protos", protos, SnFieldKindExposedField);
    r.field("routes", routes, SnFieldKindExposedField);
    r.field("timeSensors", timeSensors, SnFieldKindExposedField);
    r.field("viewpoints", viewpoints, SnFieldKindExposedField);
    r.field("createVrmlFromUrls", createVrmlFromUrls, SnFieldKindExposedField);
    r.field("worldUrl", worldUrl, SnFieldKindExposedField);
    r.field("baseUrl", baseUrl, SnFieldKindExposedField);
    r.field("worldInfo", worldInfo, SnFieldKindExposedField);
    r.field("worldStartTime", worldStartTime, SnFieldKindExposedField);
    r.field("worldEndTime", worldEndTime, SnFieldKindExposedField);
    r.field("vrml2", vrml2, SnFieldKindExposedField);
    r.field("x3d", x3d, SnFieldKindExposedField);
    r.field("is2D", is2D, SnFieldKindExposedField);
    r.field("traceRoutes", traceRoutes, SnFieldKindExposedField);
    r.field("updates", updates, SnFieldKindExposedField);
    r.field("imports", imports, SnFieldKindExposedField);
    r.field("exports", exports, SnFieldKindExposedField);
    setStandardNode(false);
    // A second holder of the same name space. Whoever replaces nameSpace must set this one too, as
    // takeContents does for both scenes.
    nameSpaceNode.set(nameSpace, false);
}

SnScene::~SnScene()
{
    // Must come before the name space is dropped, since deleteAll calls through nameSpace without
    // a null test.
    deleteAll(true);
    nameSpaceNode.set(nullptr, false);
    nameSpace.Clear();
}

void SnScene::SetUrl(const char* url)
{
    worldUrl.setValue(GString(url));  // a copy first: url may lie in the current value
}

void SnScene::SetBaseUrl(const char* url)
{
    baseUrl.setValue(GString(url));
    // Looked up from the stored value, not from url, which may have pointed into the text that
    // setValue just replaced. The new hold is obtained before the assignment gives up the old one,
    // so a change of base within the same archive leaves no moment without a hold.
    archiveHold = UnpackFolderHold::Of(baseUrl.getValue().getString());
}

void SnScene::setProfile(const GName& name)
{
    profile.setValue(GString(name.getString()));
}

// Nodes and names.

bool SnScene::addNode(SnNode* node)
{
    // The search keeps a node from being listed twice by this way in; addChild makes no such test.
    if (!node || children.find(node) >= 0)
        return false;
    children.add(node);
    // Only named nodes are bound, and removeNode makes the same test when it takes the binding
    // away.
    if (!node->getName().isEmpty())
        nameSpace->addNode(node->getName(), node, false);
    OnFieldChanged(&children);
    setRedraw();
    return true;
}

bool SnScene::removeNode(SnNode* node)
{
    // A null node gets index -1 and so leaves by the same way as one that is not a child.
    const int index = node ? children.find(node) : -1;
    if (index < 0)
        return false;
    {
        Ref<SnNode> held = node;  // the name binding goes after the list lets go
        children.deleteElement(index);
        if (!node->getName().isEmpty())
            nameSpace->removeNode(node->getName(), node, false);
    }
    OnFieldChanged(&children);
    setRedraw();
    return true;
}

int SnScene::addChild(SnNode* child)
{
    // Unlike addNode, this appends without a search for duplicates and leaves binding the name and
    // asking for a redraw to others. The answer is 1 for an appended node and 0 for null.
    if (!child)
        return 0;
    children.append(child);
    return 1;
}

void SnScene::onAddChildren(SnField* field)
{
    // A field that is not a node list is ignored. Each node goes through addNode on its own, so
    // nulls and nodes already present are skipped and every accepted one notifies separately.
    if (auto* list = dynamic_cast<SnMFNode*>(field))
        for (int i = 0; i < list->getNum(); i++)
            addNode(list->get1(i));
}

void SnScene::onRemoveChildren(SnField* field)
{
    if (auto* list = dynamic_cast<SnMFNode*>(field))
        for (int i = 0; i < list->getNum(); i++)
            removeNode(list->get1(i));
}

SnNode* SnScene::getNode(const GName& name) const
{
    return nameSpace->findNode(name);
}

bool SnScene::setNodeName(SnNode* node, const GName& name)
{
    if (!node)
        return false;
    // The old binding is removed while the node still carries its old name; after setName the name
    // space and the node would disagree.
    if (!node->getName().isEmpty())
        nameSpace->removeNode(node, true);
    node->setName(name);
    // An empty name only takes the node's name away, which counts as success. For other names the
    // answer is the name space's, and the node keeps the new name whatever that answer is.
    if (name.isEmpty())
        return true;
    return nameSpace->addNode(name, node, true);
}

// Routes.

bool SnScene::instanceRoute(SnNode* from, int fromIndex, SnNode* to, int toIndex, bool trace)
{
    // Both addRoute overloads connect through this virtual step, so an override sees the routes
    // they make.
    return SnNode::addRoute(from, fromIndex, to, toIndex, trace);
}

bool SnScene::addRoute(SnRoute* route, bool alreadyConnected, bool trace)
{
    if (!route)
        return false;
    // With alreadyConnected only the record is made, and the answer is true even if the record was
    // in the list before.
    bool ok = true;
    if (!alreadyConnected)
        ok = instanceRoute(route->getFrom(), route->getFromIndex(), route->getTo(),
                           route->getToIndex(), trace);
    // A connection that was refused (a duplicate, a type mismatch) leaves no record behind.
    if (ok && routes.find(route) < 0) {
        routes.append(route);
        routes.setDefault(false);
        routes.OnChanged();
    }
    return ok;
}

bool SnScene::addRoute(SnNode* from, int fromIndex, SnNode* to, int toIndex, bool trace)
{
    // The reference owns the new record until the list takes it. When the connection is refused,
    // the early return lets the record go.
    Ref<SnRoute> route = new SnRoute;
    route->set(from, fromIndex, to, toIndex);
    // A new record is in no list yet: no search of the list, which would make reading a world's
    // routes take time in the square of their number.
    if (!instanceRoute(from, fromIndex, to, toIndex, trace))
        return false;
    routes.append(route);
    routes.setDefault(false);
    routes.OnChanged();
    return true;
}

bool SnScene::deleteRoute(SnRoute* route)
{
    if (!route)
        return false;
    // The list may be the last holder, so this keeps the record alive through both the
    // disconnection and the removal.
    Ref<SnRoute> held = route;
    const bool ok = SnNode::deleteRoute(route->getFrom(), route->getFromIndex(), route->getTo(),
                                        route->getToIndex());
    // The record goes even when there was no live connection to cut; the answer tells only about
    // the connection.
    const int index = routes.find(route);
    if (index >= 0) {
        routes.deleteElement(index);
        routes.OnChanged();
    }
    return ok;
}

SnRoute* SnScene::findRoute(SnRoute* route) const
{
    if (!route)
        return nullptr;
    // Compares with SnRoute's own equality instead of by address, so a temporary route set to the
    // same ends finds the recorded one.
    for (int i = 0; i < routes.getNum(); i++) {
        auto* r = static_cast<SnRoute*>(routes.get1(i));
        if (r && *r == *route)
            return r;
    }
    return nullptr;
}

bool SnScene::addDelayedRoute(SnNode*, const GName&, SnNode*, const GName&)
{
    return false;
}

bool SnScene::removeUnusedRoutes()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    bool removed = false;
    // Runs from the back so that a deletion moves only entries already looked at. With four
    // routes, deleting index 2 moves index 3 down to 2, and the next one looked at is 1.
    for (int i = routes.getNum() - 1; i >= 0; i--) {
        auto* route = static_cast<SnRoute*>(routes.get1(i));
        if (!route) {
            routes.deleteElement(i);
            removed = true;
            continue;
        }
        if (!route->isUnused())
            continue;
        Ref<SnRoute> held = route;  // alive until it is out of the list
        SnNode::deleteRoute(route->getFrom(), route->getFromIndex(), route->getTo(),
                            route->getToIndex());
        routes.deleteElement(i);
        removed = true;
    }
    // One notification for the whole sweep, however many records went.
    if (removed)
        routes.OnChanged();
    return removed;
}

bool SnScene::deleteRoutesOf(SnNode* node)
{
    bool removed = false;
    // Backwards again, because deleteRoute takes the record out of this very list. A route from
    // node to itself matches once.
    for (int i = routes.getNum() - 1; i >= 0; i--) {
        auto* route = static_cast<SnRoute*>(routes.get1(i));
        if (route && (route->getFrom() == node || route->getTo() == node)) {
            deleteRoute(route);
            removed = true;
        }
    }
    return removed;
}

// Declarations and statements.

bool SnScene::addProto(SnProto* proto)
{
    if (!proto || protos.find(proto) >= 0)
        return false;
    protos.append(proto);
    protos.setDefault(false);
    protos.OnChanged();
    // The base is handed over once, at this moment, and SetBaseUrl does not go through protos. The
    // scene's base URL therefore has to be set before its text is parsed.
    if (proto->IsA(SnExternProto::info))
        static_cast<SnExternProto*>(proto)->setBaseUrl(GetHomeUrl());
    return true;
}

SnProto* SnScene::getProto(const char* name) const
{
    if (name && *name)
        return nameSpace->findProto(GName(name), false);
    // Remembers the first entry as a fallback. A list of EXTERNPROTO A and PROTO B answers B, a
    // list of only EXTERNPROTOs answers its first, and an empty list answers null.
    SnProto* first = nullptr;
    for (int i = 0; i < protos.getNum(); i++) {
        auto* proto = static_cast<SnProto*>(protos.get1(i));
        if (proto && !proto->IsA(SnExternProto::info))
            return proto;
        if (!first)
            first = proto;
    }
    return first;
}

bool SnScene::addImport(const GName& inlineName, const GName& exportedName, const GName& localName,
                        SnImport*& out)
{
    // The caller gets a plain pointer; it is the list that keeps the record alive.
    out = new SnImport;
    out->inlineName = inlineName;
    out->exportedName = exportedName;
    out->localName = localName;
    imports.append(out);
    return true;
}

bool SnScene::addExport(const GName& localName, const GName& exportedName, SnExport*& out)
{
    out = new SnExport;
    out->localName = localName;
    out->exportedName = exportedName;
    exports.append(out);
    return true;
}

int SnScene::ReadSceneFile(const char* path, GFileFormat format, GFile* file, GReporter* reporter)
{
    return ReadVrmlFile(path, format, file, reporter, this, 0);
}

bool SnScene::addComponent(const GString& name, int)
{
    // The old count is the index of the new entry: with two names the list grows to three and the
    // name goes to index 2.
    const int n = components.getNum();
    components.makeRoom(n + 1, false);
    components.set1String(name.getString(), n);
    components.setDefault(false);
    components.setFlags(SnField::changed);
    // Compares the first ten characters only, so longer names that begin this way are answered
    // with false as well. The component has been recorded by then in either case.
    return std::strncmp(name.getString(), "Geospatial", 10) != 0;
}

SnMetadataSet* SnScene::metaStatements()
{
    SnNode* holder = metadata.getValue();
    if (!holder) {
        holder = new SnMetadataSet;
        metadata.set(holder, true);
    }
    return holder->IsA(SnMetadataSet::info) ? static_cast<SnMetadataSet*>(holder) : nullptr;
}

bool SnScene::addMeta(const GString& name, const GString& content)
{
    SnMetadataSet* holder = metaStatements();
    if (!holder)
        return false;
    // One META statement makes one entry with a single value: name "title" with content "Garden"
    // becomes a string node named title whose value list holds just "Garden". The reference keeps
    // the entry until the set has taken it.
    Ref<SnMetadataString> entry = new SnMetadataString;
    entry->name.setValue(name);
    entry->value.makeRoom(1, false);
    entry->value.set1String(content.getString(), 0);
    holder->addChild(entry);
    return true;
}

// Reading.

bool SnScene::readNodeList(SnTextParser& parser, SnMFNode& list)
{
    const bool ok = list.readValueList(&parser, -1);
    // Marked even after a failed read, since the nodes read before the failure stay in the list.
    list.setDefault(false);
    return ok;
}

bool SnScene::read(SnTextParser* parser)
{
    bool ok;
    {
        // No lock is taken around the parse, so a caller that shares the scene with other threads
        // must already hold it. The block ends the scope before the clean-up, which then runs
        // whether or not the read succeeded.
        ParserScope scope(*parser, this);
        scope.push(nameSpace);
        ok = readNodeList(*parser, children);
    }
    nameSpace->flushParsedNodes();
    // Routes made to nodes that did not enter the scene (a node whose read failed) go with them.
    removeUnusedRoutes();
    parser->releaseDropped(this);
    // Recorded without events: a worker may be the reader, and the GUI thread announces the
    // world when it shows or adopts it.
    SnSetSilently(vrml2, parser->vrml2);
    SnSetSilently(x3d, parser->x3d);
    return ok;
}

bool SnScene::read(SnScene* target, IStream* stream, GPolicy*, GReporter* reporter)
{
    if (!target || !stream)
        return false;
    Ref<GBufferedInputStream> buffered;
    uint32_t flags = 0;
    GFileFormat format = 0;
    if (GStreamFactory::CreateInputStream(stream, nullptr, buffered, flags, format) < 0 ||
        !buffered)
        return false;
    // Declared before the parser, which is given its address, so that it is destroyed after the
    // parser.
    GCharInputStream input(buffered.get());
    SnTextParser parser;
    parser.fileName = "createVrml";
    if (reporter)
        parser.reporter = reporter;
    parser.setFilePointer(&input);
    bool ok = false;
    {
        ParserScope scope(parser, target);
        scope.push(nameSpace);
        // Without this test a scene reading into itself would have its name space on the stack
        // twice. For another target, its own name space lies above this scene's, whose PROTOs stay
        // reachable below.
        if (target != this)
            scope.push(target->nameSpace);
        // Text without an accepted header adds no nodes and makes the answer false.
        if (parser.checkHeader())
            ok = readNodeList(parser, target->children);
    }
    parser.releaseDropped(target);
    buffered->Close();
    return ok;
}

SnScene* SnScene::createVrmlFromString(const char* text, GReporter* reporter, const char* context,
                                       size_t length)
{
    if (!text)
        return nullptr;
    // Measuring suits plain text only. Gzip data often has a zero as its fourth byte (1F 8B 08
    // 00), where strlen would stop at 3, so binary callers must pass the length.
    if (length == npos)
        length = std::strlen(text);
    auto* scene = new SnScene;
    std::lock_guard<std::recursive_mutex> guard(scene->lock);
    if (IBrowserContext* player = getBrowser())
        scene->attachBrowser(player);
    scene->vrml2.setValue(true);
    // Both URLs are copied before the parse because addProto hands the base URL to each
    // EXTERNPROTO as it is met.
    scene->SetUrl(GetUrl());
    scene->SetBaseUrl(GetHomeUrl());
    if (length > 0 && text[0] == '<')
        return scene;
    if (isGzip(text, length)) {
        GStreamOnByteArray bytes(text, length);
        // The answer is not passed on: the caller gets the scene with whatever was read.
        read(scene, &bytes, nullptr, reporter);
        return scene;
    }
    SnTextParser parser;
    GString fileName;
    fileName.FormatN(299, "createVrmlFromString(), %s", context ? context : "");
    parser.fileName = fileName.getString();
    if (reporter)
        parser.reporter = reporter;
    parser.setString(text, false);
    // Declared after the parser and the lock guard, so on return the parser is put back first,
    // while it still exists and the new scene is still locked.
    ParserScope scope(parser, scene);
    scope.push(nameSpace);
    scope.push(scene->nameSpace);
    readNodeList(parser, scene->children);
    parser.releaseDropped(scene);
    return scene;
}

bool SnScene::addVrmlFromString(const char* text, GReporter* reporter, SnNode* target,
                                size_t length)
{
    if (!text)
        return false;
    if (length == npos)
        length = std::strlen(text);
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (length > 0 && text[0] == '<') {
        // XML text is not read here.
    } else if (isGzip(text, length)) {
        GStreamOnByteArray bytes(text, length);
        read(this, &bytes, nullptr, reporter);
    } else {
        SnTextParser parser;
        parser.fileName = "addVrmlFromString";
        if (reporter)
            parser.reporter = reporter;
        parser.setString(text, false);
        ParserScope scope(parser, this);
        scope.push(nameSpace);
        // The nodes go to this scene's own list unless the target has a field named "children"
        // that is a node list.
        SnMFNode* list = &children;
        if (target)
            if (auto* targetChildren = dynamic_cast<SnMFNode*>(target->getField("children")))
                list = targetChildren;
        readNodeList(parser, *list);
        // Only a target's list is notified here; for the scene's own list no change is announced
        // at this point.
        if (list != &children)
            list->OnChanged();
        children.setDefault(false);
        parser.releaseDropped(this);
    }
    // Reached for every non-null text, including XML text and text whose read failed.
    if (IBrowserContext* player = getBrowser())
        player->MarkSceneInfoDirty();
    return true;
}

// Lifetime of the contents.

void SnScene::findReferenceLoops(SnMFNode& loops)
{
    SnLoopFinder finder(loops);
    for (int i = 0; i < children.getNum(); i++)
        finder.visit(children.get1(i));
}

void SnScene::releaseReferenceLoops(SnMFNode& loops)
{
    // A loop something outside still holds keeps its fields; the player breaks it once that
    // holder lets go.
    if (SnReleaseSelfHeldLoops(loops) > 0)
        if (IBrowserContext* browser = getBrowser())
            browser->addNodesWithLoops(loops);
    loops.deleteAll();
}

void SnScene::deleteSceneGraph()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    SnMFNode loops;
    // Has to come before the lists are emptied, because the search starts from children. The local
    // list holds the nodes it found until releaseReferenceLoops deals with them.
    findReferenceLoops(loops);
    timeSensors.deleteAll();
    viewpoints.deleteAll();
    createVrmlFromUrls.deleteAll();
    children.deleteAll();
    routes.deleteAll();
    updates.deleteAll();
    imports.deleteAll();
    exports.deleteAll();
    releaseReferenceLoops(loops);
}

void SnScene::deleteAll(bool alsoMetadata)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    SnMFNode loops;
    findReferenceLoops(loops);
    // Both guards last to the end of the function, so the fields emptied below change without
    // notifying.
    SnSilentAssignment quietInfo(worldInfo), quietMeta(metadata);
    timeSensors.deleteAll();
    viewpoints.deleteAll();
    worldInfo.set(nullptr, false);
    if (alsoMetadata) {
        metadata.set(nullptr, false);
        metadata.setDefault(true);
    }
    // Declarations whose files name each other hold each other through what they loaded.
    for (int i = 0; i < protos.getNum(); i++)
        if (auto* proto = dynamic_cast<SnProto*>(protos.get1(i)))
            proto->releaseLoaded();
    nameSpace->deleteAll();
    protos.deleteAll();
    createVrmlFromUrls.deleteAll();
    imports.deleteAll();
    exports.deleteAll();
    updates.deleteAll();
    children.deleteAll();
    {
        // removeUnusedRoutes announces its change to routes; the guard keeps that quiet during the
        // release.
        SnSilentAssignment quietRoutes(routes);
        // Placed after the names, declarations and children have let go: a node that only the
        // scene kept alive is now held by nothing but its routes, which makes them count as unused
        // and get disconnected. Run earlier, this would find those nodes still in use. Whatever
        // records remain go with the list itself.
        removeUnusedRoutes();
    }
    routes.deleteAll();
    releaseReferenceLoops(loops);
}

void SnScene::takeContents(SnScene& from)
{
    // Locks only this scene for the copying, so from must not be in use on another thread.
    std::lock_guard<std::recursive_mutex> guard(lock);
    // Nodes, routes and declarations keep no pointer to the root they were read into.
    const std::pair<SnMFNode*, SnMFNode*> lists[] = {
        {&children, &from.children}, {&protos, &from.protos},   {&routes, &from.routes},
        {&imports, &from.imports},   {&exports, &from.exports}, {&updates, &from.updates}};
    // Each list is copied before its source is emptied, so the nodes have a holder throughout. The
    // default mark is carried over separately, so that a list the file did not set still counts as
    // default here.
    for (auto [list, read] : lists) {
        SnSilentAssignment quiet(*list);
        *list = *read;
        list->setDefault(read->isDefaultValue());
        read->deleteAll();
    }
    {
        SnSilentAssignment quiet(components);
        components = from.components;
        components.setDefault(from.components.isDefaultValue());
    }
    SnSetSilently(profile, from.profile.getValue());
    profile.setDefault(from.profile.isDefaultValue());
    SnSetSilently(vrml2, from.vrml2.getValue());
    SnSetSilently(x3d, from.x3d.getValue());
    // Swapped, not copied, because both scenes need a name space at all times. The old one of this
    // scene passes to from and is emptied by from.deleteAll at the end. The two node holders are
    // then set to match.
    std::swap(nameSpace, from.nameSpace);
    nameSpaceNode.set(nameSpace, false);
    from.nameSpaceNode.set(from.nameSpace, false);

    // The META statements of the file; this scene's own metadata node stays.
    auto* read = dynamic_cast<SnMetadataSet*>(from.metadata.getValue());
    if (read && read->value.getNum() > 0) {
        SnSilentAssignment quietMeta(metadata);
        // When this scene's metadata is of another kind there is no holder, and the META entries
        // of the file are left behind to go with from.
        if (SnMetadataSet* holder = metaStatements()) {
            SnSilentAssignment quietEntries(holder->value);
            for (int i = 0; i < read->value.getNum(); i++)
                holder->addChild(read->value.get1(i));
        }
    }
    // Comes last because it also drops the metadata whose entries were just shared out.
    from.deleteAll(true);
}

int SnScene::OnTimeChange(double time)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    int answer = 0;
    // Every sensor gets the time, even after one has answered 1 or more; the result only tells
    // whether at least one did.
    for (int i = 0; i < timeSensors.getNum(); i++)
        if (SnNode* node = timeSensors.get1(i))
            if (node->OnTimeChange(time) >= 1)
                answer = 1;
    return answer;
}

bool SnScene::addCreateVrmlFromUrl(SnInline* request)
{
    if (!request || createVrmlFromUrls.find(request) >= 0)
        return false;
    createVrmlFromUrls.append(request);
    createVrmlFromUrls.setDefault(false);
    createVrmlFromUrls.OnChanged();
    return true;
}

bool SnScene::removeCreateVrmlFromUrl(SnInline* request)
{
    if (!request || !createVrmlFromUrls.remove(request))
        return false;
    createVrmlFromUrls.setDefault(false);
    createVrmlFromUrls.OnChanged();
    return true;
}

int SnScene::Do(GTraversal& t)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return traverseChildrenInLevel(t);
}

int SnScene::Do(GPathTraversal& t)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    t.level++;
    // The element lives on this function's stack and is linked in front of the caller's path, so
    // it must be unlinked before the return.
    GPathElement here(this, t.currentPath);
    here.field = &children;
    t.currentPath = &here;
    int result = 0;
    for (int i = 0; i < children.getNum(); i++) {
        // Set before the child is walked, so the path read from inside the third child shows index
        // 2 of children. A null entry is skipped and leaves the previous answer standing.
        here.index = i;
        if (SnNode* child = children.get1(i))
            result = child->Traverse(t);
    }
    // Puts back the path that was current on entry, before here goes out of scope.
    t.currentPath = here.next;
    t.Unwind();
    return result;
}

int SnScene::Do(GglRenderTraversal& t)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    // The flag limits the reordering to the first render after a change; later frames go straight
    // to the children.
    if (getFlags() & childrenToCheck) {
        children.CheckLights();
        clearFlags(childrenToCheck);
    }
    return traverseChildrenInLevel(t);
}

int SnScene::Do(ISceneWriter& writer)
{
    GioTraversal& t = GioTraversal::Of(writer);
    // An Inline is a scene too, but is written as a node.
    return std::strcmp(GetType(), "Inline") == 0 ? t.DoInline(this) : t.DoScene(this);
}

void SnScene::TriggerUpdateCommands(double t)
{
    // The index moves on only when an entry stays, since a deletion brings the next one to the
    // same place. At t = 10 with commands at 5, 12 and 8: the first runs, is done and is deleted;
    // 12 now sits at index 0 and waits; 8 runs at index 1 and stays if its answer is above done.
    for (int i = 0; i < updates.getNum();) {
        SnNode* node = updates.get1(i);
        auto* command = node && node->IsA(SnUpdateCommand::info)
            ? static_cast<SnUpdateCommand*>(node)
            : nullptr;
        // Only a strictly later time waits, so a command set for exactly t runs now. Null entries
        // and nodes of other types are not commands and fall through to be deleted.
        if (command && command->at.getValue() > t) {
            i++;
            continue;
        }
        // Held while it runs: a command may change the list it sits in.
        Ref<SnNode> hold(node);
        // The list is looked at afresh after the command has run: the entry is deleted only if the
        // same node is still at this index. If something else is there now, the index stays and
        // the next round takes that entry.
        if (command && command->Exec(this, t) > SnUpdateCommand::done)
            i++;
        else if (i < updates.getNum() && updates.get1(i) == node)
            updates.deleteElement(i);
    }
}
