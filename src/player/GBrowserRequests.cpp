// GBrowserRequests: the requests scripts make of the browser: deferred world changes, nodes
// parsed from text and nodes loaded in the background.

#include "player/GBrowserRequests.h"

#include "player/GPlayer.h"

#include "base/GReporter.h"

#include <algorithm>
#include <cstring>
#include <vector>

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
#include "script/SnScript.h"
#include "script/SnScriptLine.h"
#include "script/VsRunGuard.h"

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

int GBrowserRequests::PrepareNodes(SnScene* scene, bool setUpScripts)
{
    if (!scene)
        return 0;
    GLoadInlinesTraversal walk;
    player.InitTraversal(walk);
    for (int32_t& level : walk.loadModes)
        level = 0;
    walk.loadModes[GLoadInlinesTraversal::scriptLoads] = kLoadNow;
    walk.setUpScripts = setUpScripts;
    walk.InitializeAttributes();
    // Counted before they are walked, as a world read is: what would take the walk too long
    // is left out of it (and filed once), said once for the world.
    SnNode* roots[] = {scene};
    walk.nodeVisitLimit =
        std::max(walk.nodeVisitLimit, player.world.CountNewNodes(roots, 1, nullptr) + 1);
    // The nodes keep the scene's base URL wherever the receiver puts them afterwards.
    walk.level++;
    if (SnWWWInlineElement* current = SnWWWInlineElement::Current(walk)) {
        auto* scope = static_cast<SnWWWInlineElement*>(current->NewInstance());
        scope->node = scene;
        walk.Push(scope);
    }
    const int result = scene->Traverse(walk);
    walk.Unwind();
    preparedVisits = walk.nodeVisits;
    return result;
}

void GBrowserRequests::CompleteCreateVrmlFromUrl(SnCreateVrmlFromUrl* request)
{
    // The scripts loaded for a script's request are its made scripts: a line of them past its
    // bounds gets nothing more, and what this load brought is dropped.
    if (SnScript* requester = request->getRequester()) {
        std::vector<SnNode*> roots;
        for (int i = 0; i < request->children.getNum(); i++)
            roots.push_back(request->children.get1(i));
        if (!SnScriptLine::mayMake(requester) ||
            !SnScriptLine::charge(requester, roots.data(), int(roots.size()), 0,
                                  player.GetReporter())) {
            request->children.makeRoom(0, false);
            return;
        }
    }
    // The registry is made current first, so that the scripts filed below stay in it. A request
    // completed inside another's (an initialize asking for its next file, read at once) files its
    // scripts in the registry as it is: the world is walked again once, after the outermost.
    SnSceneInfo* info =
        completing > 0 && player.sceneInfo ? player.sceneInfo : player.GetSceneInfo();
    ++completing;
    PrepareNodes(request, true);
    if (info && info == player.sceneInfo)
        info->ScriptsCallInitialize();
    request->SendEvent();
    --completing;
}

SnMFNode* GBrowserRequests::createVrmlFromString(const char* text, const char* baseUrl,
                                                 const char* sourceName, bool toUiScene,
                                                 bool newScene, GReporter* reporter)
{
    Ref<SnScene> target;
    if (newScene) {
        target = Ref<SnScene>(new SnScene);
        target->attachBrowser(&player);
        target->SetUrl("[Orvane internal]");
    } else if (toUiScene) {
        target = Ref<SnScene>(CCAD_UI::GetScene(player.cadUi.get()));
    } else {
        target = Ref<SnScene>(player.worldScene);
    }
    if (!target)
        return nullptr;
    const GString base(baseUrl ? baseUrl : player.GetHomeUrl());
    Ref<SnScene> parsed(
        target->createVrmlFromString(text, reporter ? reporter : player.GetReporter(), sourceName));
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

void GBrowserRequests::createVrmlFromURL(const SnMFUrl& urls, SnNode* node, const char* event,
                                         const char* baseUrl)
{
    if (!player.worldScene || urls.getNum() == 0)
        return;
    Ref<SnCreateVrmlFromUrl> request(new SnCreateVrmlFromUrl);
    request->setBrowser(&player);
    request->url = urls;
    request->requestBase = baseUrl && *baseUrl ? baseUrl : player.worldScene->GetHomeUrl();
    request->setRequester(VsRunGuard::runningScript());
    if (node) {
        request->node.set(node, false);
        if (SnFieldData* table = node->getFieldData())
            request->nodeEvent.setValue(table->getEventInIndex(node, event ? event : "", true));
    }
    GTraversal t;
    setUpLoadWalk(t, &player);
    request->Load(t);
    if (stillLoading(triedState(request->fileRef))) {
        player.worldScene->addCreateVrmlFromUrl(request);
        return;
    }
    CompleteCreateVrmlFromUrl(request.get());
    player.world.sceneInfoDirty++;
}

bool GBrowserRequests::checkCreateVrmlFromUrl(GFile* file)
{
    SnScene* world = player.worldScene;
    if (!world || world->createVrmlFromUrls.getNum() == 0) {
        protoArrived(player, file);
        return false;
    }
    Ref<SnScene> hold(world);
    GTraversal t;
    setUpLoadWalk(t, &player);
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
        // The first completion made the registry current; the others of this round file into it.
        if (!completed)
            ++completing;
        completed = true;
    }
    if (completed)
        --completing;
    if (completed)
        player.world.sceneInfoDirty++;
    else
        protoArrived(player, file);
    return completed;
}

SnSFPath* GBrowserRequests::findNode(SnNode* node)
{
    if (!node) {
        if (GReporter* reporter = player.GetReporter())
            reporter->Warning("Browser.findNode(): node undefined.");
        return nullptr;
    }
    SnPath path;
    if (!player.FindNodePath(node, path, nullptr))
        return nullptr;
    auto* field = new SnEventOutSFPath;
    field->editValue() = path;
    return field;
}

bool GBrowserRequests::cleanCache(const char* url, int64_t seconds)
{
    if (GReporter* reporter = player.GetReporter())
        reporter->Warning("cleanCache for url:%s", url ? url : "");
    GString path;
    if (!url || !theCache.GetCachePath(url, &path, nullptr))
        return false;
    return theCache.RemoveFiles(path, seconds);
}
void GBrowserRequests::RequestReplaceWorld(SnScene* scene)
{
    replaceWorldScene.set(scene, false);
    replaceWorldPending = true;
}

void GBrowserRequests::RequestLoadUrl(const SnMFString& urls, const SnMFString& parameters)
{
    static_cast<SnField&>(loadUrlUrls) = urls;
    static_cast<SnField&>(loadUrlParameters) = parameters;
    loadUrlBase = "";
    loadUrlPending = true;
}

void GBrowserRequests::loadURL(const SnMFString& urls, const SnMFString* parameters,
                               const char* baseUrl)
{
    if (urls.getNum() == 0)
        return;
    const auto begins = [](const GString& text, const char* prefix) {
        return std::strncmp(text.getString(), prefix, std::strlen(prefix)) == 0;
    };
    bool special = begins(urls[0], "OnEvent");
    for (int i = 0; parameters && i < parameters->getNum(); i++)
        special = special || begins((*parameters)[i], "target=");
    if (special && !loadUrlPending)
        return;
    SnMFString noParameters;
    RequestLoadUrl(urls, parameters ? *parameters : noParameters);
    loadUrlBase = baseUrl ? baseUrl : "";
}

bool GBrowserRequests::CheckForSceneChange()
{
    bool performed = false;
    if (replaceWorldPending) {
        replaceWorldPending = false;
        SnNode* held = replaceWorldScene.getValue();
        if (held)
            held->AddRef();
        replaceWorldScene.set(nullptr, false);
        player.SetScene(dynamic_cast<SnScene*>(held), nullptr, true, true);
        if (held)
            held->Release();
        performed = true;
    }
    if (loadUrlPending) {
        loadUrlPending = false;
        if (player.hostWindow)
            player.hostWindow->loadURLfromFields(nullptr, &loadUrlUrls, &loadUrlParameters,
                                                 loadUrlBase.isEmpty() ? player.GetHomeUrl()
                                                                       : loadUrlBase.getString());
        performed = true;
    }
    return performed;
}
