#include "player/SnScene.h"

#include <cstring>

#include "io/SnNameSpace.h"
#include "io/SnTextParser.h"
#include "scenegraph/SnExternProto.h"
#include "scenegraph/SnProto.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnImportExport.h"

SN_NODE_IMPLEMENT(SnScene, SnNode)

SnScene::SnScene()
    : bboxSize(-1, -1, -1), worldStartTime(-1), worldEndTime(-1), vrml2(true),
      x3d(true), is2D(false), traceRoutes(false), nameSpace(new SnNameSpace)
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("bboxSize", bboxSize, SnFieldKindExposedField);
    r.field("bboxCenter", bboxCenter, SnFieldKindExposedField);
    r.field("profile", profile, SnFieldKindExposedField);
    r.field("components", components, SnFieldKindExposedField);
    r.field("worldUrl", worldUrl, SnFieldKindExposedField);
    r.field("baseUrl", baseUrl, SnFieldKindExposedField);
    r.field("worldStartTime", worldStartTime, SnFieldKindExposedField);
    r.field("worldEndTime", worldEndTime, SnFieldKindExposedField);
    r.field("vrml2", vrml2, SnFieldKindExposedField);
    r.field("x3d", x3d, SnFieldKindExposedField);
    r.field("is2D", is2D, SnFieldKindExposedField);
    r.field("traceRoutes", traceRoutes, SnFieldKindExposedField);
    nameSpace->AddRef();
}

SnScene::~SnScene()
{
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        nameSpace->deleteAll();
    }
    nameSpace->Release();
}

void SnScene::SetUrl(const char* url)
{
    worldUrl.setValue(GString(url));       // a copy first: url may lie in the current value
}

void SnScene::SetBaseUrl(const char* url)
{
    baseUrl.setValue(GString(url));
}

void SnScene::setProfile(const GName& name)
{
    profile.setValue(GString(name.getString()));
}

SnNode* SnScene::getNode(const GName& name) const
{
    return nameSpace->findNode(name);
}

bool SnScene::setNodeName(SnNode* node, const GName& name)
{
    if (!node)
        return false;
    if (!node->getName().isEmpty())
        nameSpace->removeNode(node, true);
    node->setName(name);
    if (name.isEmpty())
        return true;
    return nameSpace->addNode(name, node, true);
}

bool SnScene::addRoute(SnNode* from, int fromIndex, SnNode* to, int toIndex, bool trace)
{
    return SnNode::addRoute(from, fromIndex, to, toIndex, trace);
}

int SnScene::addChild(SnNode* child)
{
    if (!child)
        return 0;
    children.append(child);
    return 1;
}

bool SnScene::read(SnTextParser* parser)
{
    SnScene* const previous = parser->scene;
    parser->scene = this;
    parser->pushNameSpace(nameSpace);
    const bool ok = children.readValueList(parser, -1);
    children.setDefault(false);
    parser->popNameSpace();
    nameSpace->flushParsedNodes();
    parser->scene = previous;
    vrml2.setValue(parser->vrml2);
    x3d.setValue(parser->x3d);
    return ok;
}

bool SnScene::addProto(SnProto* proto)
{
    if (!proto || protos.find(proto) >= 0)
        return false;
    protos.append(proto);
    if (proto->IsA(SnExternProto::info))
        static_cast<SnExternProto*>(proto)->setBaseUrl(GetHomeUrl());
    return true;
}

SnProto* SnScene::getProto(const char* name) const
{
    if (name && *name)
        return nameSpace->findProto(GName(name), false);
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

void SnScene::deleteSceneGraph()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    children.deleteAll();
    imports.deleteAll();
    exports.deleteAll();
}

bool SnScene::addImport(const GName& inlineName, const GName& exportedName,
                        const GName& localName, SnImport*& out)
{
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

bool SnScene::addDelayedRoute(SnNode*, const GName&, SnNode*, const GName&)
{
    return false;
}

bool SnScene::addComponent(const GString& name, int)
{
    const int n = components.getNum();
    components.makeRoom(n + 1, false);
    components.set1String(name.getString(), n);
    components.setDefault(false);
    components.setFlags(SnField::changed);
    return std::strncmp(name.getString(), "Geospatial", 10) != 0;
}

bool SnScene::addMeta(const GString& name, const GString& content)
{
    metaNames.Append(name);
    metaContents.Append(content);
    return true;
}
