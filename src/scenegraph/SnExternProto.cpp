#include "scenegraph/SnExternProto.h"

#include <cstring>
#include <mutex>
#include <string>
#include <utility>

#include "base/GReporter.h"
#include "render/GTraversal.h"
#include "render/IBrowserContext.h"
#include "resources/GResourceManager.h"
#include "resources/GUrlLoad.h"
#include "scenegraph/GSceneFile.h"
#include "scenegraph/ISceneScope.h"
#include "scenegraph/ISceneWriter.h"
#include "scenegraph/SnDB.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnKindOf.h"
#include "scenegraph/SnNodeFactory.h"
#include "scenegraph/SnParser.h"
#include "scenegraph/SnProtoInstance.h"
#include "scenegraph/SnReadError.h"
#include "scenegraph/SnTextParser.h"

RT_IMPLEMENT_TYPE(SnExternProto, SnProto)
SN_NODE_IMPLEMENT_COMMON(SnExternProto)

const char* const SnExternProto::generalUrnDomains[4] = {"orvane.org", "orvane.com", "orvane.net",
                                                         "www.orvane.org"};
const char* const SnExternProto::followerUrnDomain = "followers.orvane.org";

namespace {

// The traversal's load mode of prototypes; from 2 on a traversal loads them now.
constexpr int kPrototypeLoadMode = 4;

// Answers of the load steps besides a state to go on with.
constexpr int kAnswerNo = -1000;
constexpr int kAnswerYes = -1001;

bool allowsLoading(const GTraversal& t)
{
    return t.loadModes[kPrototypeLoadMode] >= 2;
}

// Whether the class record or one of its bases is named name.
bool derivesFrom(const TypeInfo* record, const char* name)
{
    if (!record)
        return false;
    if (std::strcmp(record->name, name) == 0)
        return true;
    for (const TypeInfo** base = record->bases; base && *base; ++base)
        if (derivesFrom(*base, name))
            return true;
    return false;
}

// The type name after "urn:inet:" + domain + ":node:", or null when text does not start so.
const char* urnTypeName(const char* text, const char* domain)
{
    const std::string prefix = std::string("urn:inet:") + domain + ":node:";
    return std::strncmp(text, prefix.c_str(), prefix.size()) == 0 ? text + prefix.size() : nullptr;
}

// A built-in node named by a URN, or null.
SnNode* builtInNode(const char* text)
{
    SnNodeFactory* factory = SnDB::OrvaneNodeFactory;
    if (!factory || std::strncmp(text, "urn:", 4) != 0)
        return nullptr;
    for (const char* domain : SnExternProto::generalUrnDomains)
        if (const char* type = urnTypeName(text, domain))
            return *type ? factory->createInstance(GName(type)) : nullptr;
    const char* type = urnTypeName(text, SnExternProto::followerUrnDomain);
    if (!type || !*type)
        return nullptr;
    // The follower library offers the damper nodes only.
    SnNode* node = factory->createInstance(GName(type));
    if (node && !derivesFrom(node->Id().get(), "SnX3DDamperNode")) {
        Ref<SnNode> unused = node;  // nothing else holds it: it goes with this reference
        return nullptr;
    }
    return node;
}

void countCompleted(GTraversal& t)
{
    if (t.player)
        t.player->CountSceneLoad(IBrowserContext::LoadOutcome::completed);
}

}  // namespace

SnExternProto::SnExternProto()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
}

SnExternProto::~SnExternProto()
{
    unregisterPending();
    loaded.Clear();
}

// ---- reading

SnExternProto* SnExternProto::read(SnTextParser* parser)
{
    GName name;
    if (!parser->read(name, true)) {
        SnReadError::post(parser, SnReadErrorSyntax, "EXTERNPROTO name expected");
        return nullptr;
    }
    auto* proto = new SnExternProto;
    proto->setClassName(name);
    if (parser->scene) {
        proto->attachBrowser(parser->scene->getSceneNode()->getBrowser());
    }
    if (!proto->getInterface().readProtoInterface(parser, proto, true)) {
        SnReadError::post(parser, SnReadErrorSyntax, "Bad interface specifications for PROTO %s",
                          name.getString());
        delete proto;
        return nullptr;
    }
    proto->getInterface().ComputeIds();
    if (!proto->url.read(parser, GName("url"))) {
        // The field reader reports what it found; an input that ends here it does not.
        SnReadError::post(parser, SnReadErrorSyntax, "EXTERNPROTO %s: URL list expected",
                          name.getString());
        delete proto;
        return nullptr;
    }
    if (!parser->addProto(name, proto))
        SnReadError::post(parser, SnReadErrorSyntax, "Warning: duplicate EXTERNPROTO in context %s",
                          name.getString());
    proto->setName(name);
    if (parser->scene) {
        proto->setBaseUrl(parser->scene->GetHomeUrl());
        if (!parser->proto)
            parser->scene->addProto(proto);
    }
    if (parser->proto)
        parser->proto->keepNested(proto);
    return proto;
}

// ---- the loaded PROTO

SnProto* SnExternProto::getProto()
{
    if (!loaded || loaded == this || resolving)
        return nullptr;
    // Two declarations may have loaded each other: the flag ends the chain.
    resolving = true;
    SnProto* proto = loaded->getProto();
    resolving = false;
    return proto;
}

SnProto* SnExternProto::getProto(GTraversal& t)
{
    if (resolving)
        return nullptr;
    if (fileRef.state != kFileProcessed && allowsLoading(t))
        Load(t);
    if (!loaded || loaded == this)
        return nullptr;
    resolving = true;
    SnProto* proto = loaded->getProto(t);
    resolving = false;
    return proto;
}

SnNode* SnExternProto::getFirstNode()
{
    SnProto* proto = getProto();
    return proto ? proto->getFirstNode() : nullptr;
}

GString SnExternProto::GetHomeUrl()
{
    return fileRef.GetHomeUrl();
}

// ---- loading
//
// The load state lives in the file handle. Each call refreshes it from the file (only when the
// handle's lock is free at once: the GUI thread never waits for a worker) and then moves through
// the states until one asks to wait: set up the URL in use, queue or load it, read the loaded
// file into a scene the player keeps, or move on to the next URL when one failed.

// The declaration's road: a file already kept by the player is used at once; a file read here
// whose reading fails leaves the next URL to the next call.
class SnExternProto::UrlLoad final : public GUrlLoad {
public:
    UrlLoad(SnExternProto& proto, GTraversal& t, IBrowserContext* player)
        : GUrlLoad(proto.fileRef, proto.url.getNum(), t.requestsStarted, player->GetReporter()),
          proto(proto), t(t), player(player)
    {
        kind = "EXTERNPROTO";
        countedWaits = kCountLoading | kCountPending;
    }

private:
    void NoUrl() override
    {
        GUrlLoad::NoUrl();
        proto.unregisterPending();
    }
    int SetUp() override
    {
        const int state = proto.setUp(player);
        if (state == kAnswerNo)
            Finish(0);
        else if (state == kFileFailed && proto.url[index].isEmpty())
            Why("the entry is empty", ("url entry " + std::to_string(index)).c_str());
        return state == kAnswerYes ? int(kFileProcessed) : state;
    }
    int UseFile() override
    {
        if (proto.processFile(t, player) == kAnswerNo)
            Finish(0);
        return ref.state;
    }
    void GaveUp(bool, int) override { proto.unregisterPending(); }

    SnExternProto& proto;
    GTraversal& t;
    IBrowserContext* player;
};

int SnExternProto::Load(GTraversal& t)
{
    IBrowserContext* player = t.player ? t.player : getBrowser();
    if (!player)
        return 0;  // the player keeps the loaded scenes
    return UrlLoad(*this, t, player).Run();
}

void SnExternProto::releaseLoaded()
{
    SnProto::releaseLoaded();
    if (!loaded)
        return;
    Ref<SnProto> proto = std::move(loaded);
    fileRef.state = kFileSetUp;
}

int SnExternProto::useProto(SnProto* proto, IBrowserContext* player)
{
    fileRef.Release(true);
    // Declarations that name each other would hold each other for ever and never give a body.
    for (SnProto* p = proto; p && p->IsA(SnExternProto::info);
         p = static_cast<SnExternProto*>(p)->loaded) {
        if (p != this)
            continue;
        if (GReporter* reporter = player->GetReporter())
            reporter->Error("EXTERNPROTO %s leads back to itself\n", GetType());
        proto = nullptr;
        break;
    }
    loaded = proto;
    fileRef.state = kFileProcessed;
    unregisterPending();
    return kAnswerYes;
}

int SnExternProto::setUp(IBrowserContext* player)
{
    if (fileRef.urlIndex < 0 || fileRef.urlIndex >= url.getNum())
        fileRef.urlIndex = 0;
    const int index = fileRef.urlIndex;
    const GString& name = url[index];
    // An empty entry is a URL that cannot load, not the end of the list.
    if (name.isEmpty())
        return kFileFailed;
    const char* hash = std::strrchr(name.getString(), '#');
    protoName = hash ? hash + 1 : "";

    Ref<GResourceManager> manager =
        player->LoadsInBackground() ? player->GetResourceManager() : nullptr;
    GString resolved;
    int state =
        fileRef.SetupUrl(baseUrl, name, "", "EXTERNPROTO", kFileReportErrors, nullptr, index,
                         Poco::Timestamp(0), player->GetReporter(), nullptr, resolved, manager);
    manager.Clear();
    if (state != kFileSetUp && state <= kFileLocal)
        return state;
    if (state == kFileSetUp)
        if (SnProto* proto = player->getProto(fileRef.GetUrl(), protoName))
            return useProto(proto, player);
    return startLoad(player);
}

int SnExternProto::startLoad(IBrowserContext* player)
{
    int state;
    Ref<GResourceManager> manager =
        player->LoadsInBackground() ? player->GetResourceManager() : nullptr;
    if (manager) {
        prepareTargetScene(player);
        state = fileRef.state = manager->Add(&fileRef, 1.0f);
        manager.Clear();
    } else {
        const int index = fileRef.urlIndex;
        state = fileRef.Load(baseUrl, url[index], "", "EXTERNPROTO", kFileReportErrors, nullptr,
                             index, Poco::Timestamp(0), player->GetReporter(), nullptr);
    }
    registerPending(player);
    return state == kFileSetUp ? kAnswerNo : state;
}

Ref<ISceneScope> SnExternProto::newScene(IBrowserContext* player)
{
    Ref<ISceneScope> scene = ISceneScope::NewScene();
    if (!scene)
        return scene;  // no scene class is linked in
    scene->getSceneNode()->attachBrowser(player);
    scene->SetBaseUrl(fileRef.GetHomeUrl());
    scene->SetUrl(fileRef.GetUrl());
    return scene;
}

void SnExternProto::prepareTargetScene(IBrowserContext* player)
{
    GFile* file = fileRef.GetFile();
    if (!file || !file->IsA(GSceneFile::info))
        return;
    Ref<ISceneScope> scene = newScene(player);
    if (!scene)
        return;
    std::lock_guard<std::recursive_mutex> guard(file->mutex);
    static_cast<GSceneFile*>(file)->SetTarget(scene);
}

int SnExternProto::processFile(GTraversal& t, IBrowserContext* player)
{
    Ref<GFile> file(fileRef.GetFile());
    const GString fileUrl = fileRef.GetUrl();
    if (SnProto* proto = player->getProto(fileUrl, protoName))
        return useProto(proto, player);
    countCompleted(t);

    // The scene a worker parsed the file into, or one read now.
    Ref<ISceneScope> scene;
    int result = -1;
    if (file && file->IsA(GSceneFile::info)) {
        auto* sceneFile = static_cast<GSceneFile*>(file.get());
        std::lock_guard<std::recursive_mutex> guard(sceneFile->mutex);
        if (sceneFile->parsed && sceneFile->GetTarget()) {
            scene = sceneFile->GetTarget();
            result = sceneFile->parseResult;
        }
    }
    if (scene) {
        scene->getSceneNode()->setBrowser(player);
        scene->SetUrl(fileUrl);
        scene->SetBaseUrl(fileRef.GetHomeUrl());
    } else {
        scene = newScene(player);
        if (scene)
            result = scene->ReadSceneFile(fileRef.GetLocalFile(), fileRef.GetLocalFileFmt(), file,
                                          player->GetReporter());
    }

    int answer;
    if (result < 0) {
        // A later attempt downloads the file again; the next call tries the next URL.
        if (file)
            file->DeleteCachedLocalFile();
        fileRef.Release(true);
        fileRef.state = kFileUnusable;
        if (t.player)
            t.player->CountSceneLoad(IBrowserContext::LoadOutcome::failed);
        answer = kAnswerNo;
    } else {
        player->addProtoScene(scene);
        SnProto* proto = player->getProto(fileUrl, protoName);
        if (!proto)
            if (GReporter* reporter = player->GetReporter())
                reporter->Error("EXTERNPROTO:Can't find proto '%s' in '%s'\n",
                                protoName.getString(), fileUrl.getString());
        useProto(proto, player);
        countCompleted(t);
        answer = kAnswerYes;
    }
    file.Clear();
    unregisterPending();
    return answer;
}

void SnExternProto::registerPending(IBrowserContext* player)
{
    if (pendingWith && pendingWith != player)
        unregisterPending();
    pendingWith = player;
    player->RegisterPending(this);
}

void SnExternProto::unregisterPending()
{
    if (pendingWith)
        pendingWith->UnRegisterPending(this);
    pendingWith = nullptr;
}

// ---- instances and copies

SnNode* SnExternProto::createInstance(ISceneScope*)
{
    for (int i = 0; i < url.getNum(); i++)
        if (SnNode* node = builtInNode(url[i].getString()))
            return node;
    return SnProtoInstance::Make(this);
}

SnNode* SnExternProto::newInstance() const
{
    auto* copy = static_cast<SnExternProto*>(SnProto::newInstance());
    if (!copy)
        return nullptr;
    copy->url = url;
    copy->baseUrl = baseUrl;
    return copy;
}

int SnExternProto::Do(ISceneWriter& writer)
{
    return writer.DoExternProto(this, &url);
}
