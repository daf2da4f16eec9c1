// GPlayer: the requests scripts make of the browser that load in the background.

#include "player/GPlayer.h"

#include "base/GReporter.h"

#include <cstring>

#include "player/CCAD_UI.h"
#include "player/GLoadInlinesTraversal.h"
#include "player/SnCreateVrmlFromUrl.h"
#include "player/SnScene.h"
#include "player/SnSceneInfo.h"
#include "render/GTraversal.h"
#include "render/SnElement.h"
#include "resources/GFile.h"
#include "resources/GUrlCache.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnSFPath.h"

namespace {

constexpr int kLoadNow = 3;  // a traversal's load level that starts loads

// A walk that lets a request load: Inline loading on, the request's URL scope available.
void setUpLoadWalk(GTraversal& t, GPlayer* player)
{
    t.player = player;
    t.Set(SnWWWInlineElement::NewElement());
    t.loadModes[0] = kLoadNow;
    t.traverseAll = true;
}

// Whether a request's load is still on its way (set up, queued, loading or transitional).
bool stillLoading(int state)
{
    return state == kFileSetUp || state == kFileQueued || state == kFileLoading ||
        state == kFilePending;
}

int triedState(GFileRef& ref)
{
    return ref.GetState();
}

// Instances of a prototype that just loaded take part at once: their sensors, scripts and media
// are filed and their scripts started.
void protoArrived(GPlayer& player, GFile* file)
{
    if (player.getWorld() && file && std::strcmp(file->requester.getString(), "EXTERNPROTO") == 0)
        player.UpdateSceneInfo(false, true);
}

}  // namespace

int GPlayer::PrepareNodes(SnScene* scene, bool setUpScripts)
{
    if (!scene)
        return 0;
    GLoadInlinesTraversal walk;
    InitTraversal(walk);
    for (int32_t& level : walk.loadModes)
        level = 0;
    walk.loadModes[GLoadInlinesTraversal::scriptLoads] = kLoadNow;
    walk.setUpScripts = setUpScripts;
    walk.InitializeAttributes();
    // The nodes keep the scene's base URL wherever the receiver puts them afterwards.
    walk.level++;
    if (SnWWWInlineElement* current = SnWWWInlineElement::Current(walk)) {
        auto* scope = static_cast<SnWWWInlineElement*>(current->NewInstance());
        scope->node = scene;
        walk.Push(scope);
    }
    const int result = scene->Traverse(walk);
    walk.Unwind();
    return result;
}

void GPlayer::CompleteCreateVrmlFromUrl(SnCreateVrmlFromUrl* request)
{
    // The registry is made current first, so that the scripts filed below stay in it.
    SnSceneInfo* info = GetSceneInfo();
    PrepareNodes(request, true);
    if (info && info == sceneInfo)
        info->ScriptsCallInitialize();
    request->SendEvent();
}

SnMFNode* GPlayer::createVrmlFromString(const char* text, const char* baseUrl,
                                        const char* sourceName, bool toUiScene, bool newScene,
                                        GReporter* reporter)
{
    Ref<SnScene> target;
    if (newScene) {
        target = Ref<SnScene>(new SnScene);
        target->attachBrowser(this);
        target->SetUrl("[Orvane internal]");
    } else if (toUiScene) {
        target = Ref<SnScene>(CCAD_UI::GetScene(cadUi.get()));
    } else {
        target = Ref<SnScene>(worldScene);
    }
    if (!target)
        return nullptr;
    const GString base(baseUrl ? baseUrl : GetHomeUrl());
    Ref<SnScene> parsed(
        target->createVrmlFromString(text, reporter ? reporter : GetReporter(), sourceName));
    if (!parsed)
        return nullptr;
    parsed->SetBaseUrl(base.getString());
    // Without any base the nodes take the one of the world they are drawn in.
    if (!base.isEmpty())
        PrepareNodes(parsed.get(), false);
    auto* nodes = new SnMFNode;
    nodes->set(&parsed->children);
    return nodes;
}

void GPlayer::createVrmlFromURL(const SnMFUrl& urls, SnNode* node, const char* event,
                                const char* baseUrl)
{
    if (!worldScene || urls.getNum() == 0)
        return;
    Ref<SnCreateVrmlFromUrl> request(new SnCreateVrmlFromUrl);
    request->setBrowser(this);
    request->url = urls;
    request->requestBase = baseUrl && *baseUrl ? baseUrl : worldScene->GetHomeUrl();
    if (node) {
        request->node.set(node, false);
        if (SnFieldData* table = node->getFieldData())
            request->nodeEvent.setValue(table->getEventInIndex(node, event ? event : "", true));
    }
    GTraversal t;
    setUpLoadWalk(t, this);
    request->Load(t);
    if (stillLoading(triedState(request->fileRef))) {
        worldScene->addCreateVrmlFromUrl(request);
        return;
    }
    CompleteCreateVrmlFromUrl(request.get());
    sceneInfoDirty++;
}

bool GPlayer::checkCreateVrmlFromUrl(GFile* file)
{
    SnScene* world = worldScene;
    if (!world || world->createVrmlFromUrls.getNum() == 0) {
        protoArrived(*this, file);
        return false;
    }
    Ref<SnScene> hold(world);
    GTraversal t;
    setUpLoadWalk(t, this);
    bool completed = false;
    for (int i = 0; i < world->createVrmlFromUrls.getNum(); i++) {
        SnNode* entry = world->createVrmlFromUrls.get1(i);
        if (!entry || !entry->IsA(SnCreateVrmlFromUrl::info))
            continue;
        Ref<SnCreateVrmlFromUrl> request(static_cast<SnCreateVrmlFromUrl*>(entry));
        request->Load(t);
        if (stillLoading(triedState(request->fileRef)))
            continue;
        world->removeCreateVrmlFromUrl(request);
        i--;  // the next request moved into this place
        CompleteCreateVrmlFromUrl(request.get());
        completed = true;
    }
    if (completed)
        sceneInfoDirty++;
    else
        protoArrived(*this, file);
    return completed;
}

SnSFPath* GPlayer::findNode(SnNode* node)
{
    if (!node) {
        if (GReporter* reporter = GetReporter())
            reporter->Warning("Browser.findNode(): node undefined.");
        return nullptr;
    }
    SnPath path;
    if (!FindNodePath(node, path, nullptr))
        return nullptr;
    auto* field = new SnEventOutSFPath;
    field->editValue() = path;
    return field;
}

bool GPlayer::cleanCache(const char* url, int64_t seconds)
{
    if (GReporter* reporter = GetReporter())
        reporter->Warning("cleanCache for url:%s", url ? url : "");
    GString path;
    if (!url || !theCache.GetCachePath(url, &path, nullptr))
        return false;
    return theCache.RemoveFiles(path, seconds);
}
