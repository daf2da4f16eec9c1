#include "player/SnInline.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <string>

#include "base/GReporter.h"
#include "io/ReadVrmlFile.h"
#include "nodes/grouping/TextureToNode.h"
#include "player/GLoadInlinesTraversal.h"
#include "player/GPlayer.h"
#include "render/GBBoxTraversal.h"
#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "render/GTraversal.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "render/SnElement.h"
#include "resources/FormatClasses.h"
#include "resources/GResourceManager.h"
#include "resources/GUrlLoad.h"
#include "scenegraph/GSceneFile.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnInline, SnScene)

namespace {

// Index of the Inline load level among a traversal's load levels; from 2 on it loads.
constexpr int kInlineLoadMode = 0;
constexpr int kLoadsNow = 2;
// What a traversal entry answers for an Inline that is not in place.
constexpr int kNotLoaded = -2;
constexpr int kSkipped = -1;
constexpr int kCulled = -4;
constexpr int kStopWalk = -10;
// Load states above this one: the load has started (or is over).
constexpr int kLastStateBeforeLoading = 3;
constexpr int kLoadAtOnce = 3;  // a load level that fetches where the walk meets the node
constexpr float kInlinePriority = 1.0f;

// Runs walk one attribute level deeper with inline as the scope of relative URLs. The walk's
// depths and attribute stack are put back however walk ends, a thrown exception included.
template <class Walk> int inScope(GTraversal& t, SnInline* inline_, Walk walk)
{
    struct Scope {
        explicit Scope(GTraversal& t)
            : t(t), level(t.level), inlineDepth(t.inlineDepth), nodeDepth(t.nodeDepth)
        {
            t.inlineDepth++;
            t.level++;
        }
        ~Scope()
        {
            t.level = level + 1;
            t.Unwind();
            t.inlineDepth = inlineDepth;
            t.nodeDepth = nodeDepth;
        }
        GTraversal& t;
        const int32_t level, inlineDepth, nodeDepth;
    } scope(t);
    if (SnWWWInlineElement* current = SnWWWInlineElement::Current(t)) {
        auto* e = static_cast<SnWWWInlineElement*>(current->NewInstance());
        e->node = inline_;
        t.Push(e);
    }
    return walk();
}

void countRead(GTraversal& t)
{
    if (t.player)
        t.player->CountSceneLoad(IBrowserContext::LoadOutcome::completed);
}

}  // namespace

SnInline::SnInline() : load(true), isLoaded(false)
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("url", url, SnFieldKindExposedField);
    r.field("bboxCenter", bboxCenter, SnFieldKindExposedField);
    r.field("bboxSize", bboxSize, SnFieldKindExposedField);
    addMetadataField(r);
    r.field("load", load, SnFieldKindExposedField);
    registerChildrenField(r);
    registerChildEvents(r);
    r.eventIn("set_unload", SN_FIELD_HANDLER(SnInline::set_unload), SnSFBool::info, SnSFBoolClass);
    r.field("isLoaded", isLoaded, SnFieldKindEventOut);
    setStandardNode(true);
}

SnInline::~SnInline()
{
    fileRef.Release(true);
    fileRef.ReleaseResoureManager(false);
}

int SnInline::addChild(SnNode* child)
{
    return SnGroupingNode::addChild(child);
}

// ---- loading

// The Inline's road: a world parsed by a worker is adopted, else the file is read here; a read
// that fails empties the scene before the next url entry is tried.
class SnInline::UrlLoad final : public GUrlLoad {
public:
    UrlLoad(SnInline& node, GTraversal& t)
        : GUrlLoad(node.fileRef, node.url.getNum(), t.requestsStarted, t.getReporter()), node(node),
          t(t)
    {
        kind = "Inline";
        countedWaits = kCountQueued | kCountLoading;
    }

private:
    void NoUrl() override
    {
        GUrlLoad::NoUrl();
        GaveUp(false, kFileNothing);
    }
    int SetUp() override
    {
        GString why, name;
        const int state = node.setUp(t, why, name);
        if (!why.isEmpty())
            Why(why, name);
        return state;
    }
    int UseFile() override { return node.adopt(t); }
    void GaveUp(bool, int) override
    {
        node.sendIsLoaded(false);
        node.children.OnChanged();
    }

    SnInline& node;
    GTraversal& t;
};

// Runs without the scene's lock, which is taken only where a world is taken in (adopt).
int SnInline::Load(GTraversal& t)
{
    return UrlLoad(*this, t).Run();
}

int SnInline::setUp(GTraversal& t, GString& why, GString& entryName)
{
    noteEnclosingWorlds(t);
    const char* home = requestBase.isEmpty() ? t.GetHomeUrl() : requestBase.getString();
    if (!home && t.player && t.player->getWorld())
        home = t.player->getWorld()->GetHomeUrl();
    fileRef.baseUrl = home ? home : "";
    const GString walkHome = fileRef.baseUrl;
    if (fileRef.urlIndex < 0 || fileRef.urlIndex >= url.getNum())
        fileRef.urlIndex = 0;
    const int index = fileRef.urlIndex;
    // An empty entry is a URL that cannot load, not the end of the list.
    if (url[index].isEmpty()) {
        why = "the entry is empty";
        entryName = ("url entry " + std::to_string(index)).c_str();
        return kFileFailed;
    }

    GPlayer* player = GPlayer::From(t.player);
    const bool background = player && player->LoadsInBackground() && player->loads.loadAsyncInline;
    GString resolved;
    int state = t.SetupLoader(fileRef, url[index], "Inline", resolved, kFileReportErrors,
                              Poco::Timestamp(0), background);
    if (state >= kFileNothing && state <= kFileLocal)
        return fileRef.state = state;
    // A world that names one of the worlds around it would include itself for ever.
    const std::string name = resolved.getString();
    if (std::find(enclosingWorlds.begin(), enclosingWorlds.end(), name) != enclosingWorlds.end()) {
        if (GReporter* reporter = t.getReporter())
            reporter->Error("Inline %s includes itself; not loaded again\n", name.c_str());
        return giveUp(kFileGivenUp);
    }
    copyUrls();

    if (background) {
        if (GFile* file = fileRef.GetFile(); file && file->IsA(GSceneFile::info)) {
            incoming = newWorld(t);
            std::lock_guard<std::recursive_mutex> guard(file->mutex);
            static_cast<GSceneFile*>(file)->SetTarget(incoming.get());
        }
        Ref<GResourceManager> manager = player->GetResourceManager();
        state = manager->Add(&fileRef, kInlinePriority);
    } else {
        state = fileRef.Load(walkHome, url[index], "", "Inline", kFileReportErrors, t.player, index,
                             Poco::Timestamp(0), t.getReporter(), nullptr);
    }
    return fileRef.state = state == kFileSetUp ? kFileFailed : state;
}

Ref<SnInline> SnInline::newWorld(GTraversal& t)
{
    Ref<SnInline> world = new SnInline;
    // The nodes read take the player from the scene they are read into, as the Inline's own.
    world->attachBrowser(t.player ? t.player : getBrowser());
    world->SetUrl(GetUrl());
    world->SetBaseUrl(GetHomeUrl());
    return world;
}

int SnInline::adopt(GTraversal& t)
{
    Ref<GFile> file(fileRef.GetFile());
    Ref<SnInline> parsed;
    int result = -1;
    // Once the target is cleared no worker reads into that world again.
    if (file && file->IsA(GSceneFile::info) && incoming) {
        auto* sceneFile = static_cast<GSceneFile*>(file.get());
        std::lock_guard<std::recursive_mutex> guard(sceneFile->mutex);
        if (sceneFile->parsed && sceneFile->GetTarget() == incoming.get()) {
            parsed = incoming;
            result = sceneFile->parseResult;
            sceneFile->SetTarget(nullptr);
        }
    }
    incoming.Clear();
    std::lock_guard<std::recursive_mutex> sceneGuard(getLock());
    countRead(t);
    // The reader resolves the world's own relative URLs against these.
    copyUrls();
    deleteAll(false);
    if (parsed) {
        if (result >= 0)
            takeContents(*parsed);
    } else {
        result = ReadFile(fileRef.GetLocalFile(), fileRef.GetLocalFileFmt(), file, t.getReporter(),
                          this, t.player ? 0 : 1);
    }
    parsed.Clear();
    file.Clear();
    fileRef.Release(true);
    if (result < 0) {
        if (t.player)
            t.player->CountSceneLoad(IBrowserContext::LoadOutcome::failed);
        deleteAll(false);
        return fileRef.state = kFileUnusable;
    }
    fileRef.state = kFileProcessed;
    children.CheckLights();
    clearFlags(childrenToCheck);
    GPlayer* player = GPlayer::From(t.player);
    PrepareChildren(t, player);
    children.OnChanged();
    bool preloading = player && player->loads.preloadInlines;
    if (!preloading || pendingNestedLoads <= 0)
        sendIsLoaded(true);
    return kFileProcessed;
}

int SnInline::giveUp(int state)
{
    incoming.Clear();
    fileRef.Release(true);
    fileRef.state = state;
    sendIsLoaded(false);
    children.OnChanged();
    return 0;
}

void SnInline::sendIsLoaded(bool value)
{
    isLoaded.setValue(value);
    isLoaded.setDefault(false);
    isLoaded.OnChanged();
}

void SnInline::copyUrls()
{
    const GString resolved = fileRef.GetUrl();
    const GString home = fileRef.GetHomeUrl();
    if (worldUrl.getValue() != resolved)
        SetUrl(resolved);
    if (baseUrl.getValue() != home)
        SetBaseUrl(home);
}

void SnInline::noteEnclosingWorlds(GTraversal& t)
{
    enclosingWorlds.clear();
    SnWWWInlineElement* e = SnWWWInlineElement::Current(t);
    auto* outer =
        e && e->node && e->node->IsA(SnInline::info) ? static_cast<SnInline*>(e->node) : nullptr;
    if (outer && outer != this) {
        enclosingWorlds = outer->enclosingWorlds;
        enclosingWorlds.push_back(outer->GetUrl());
    } else if (t.player && t.player->getWorld()) {
        enclosingWorlds.push_back(t.player->getWorld()->GetUrl());
    }
}

int SnInline::ReadFile(const char* path, GFileFormat format, GFile* file, GReporter* reporter,
                       SnScene* target, int quiet)
{
    // A picture or a movie named by an Inline shows on a quad of its own.
    if (IsPictureFileFormat(format) || IsMovieFileFormat(format)) {
        Ref<SnNode> texture;
        Point2d<float> size(1, 1);
        const int flags =
            4 | kTextureToNodeBitmap | (IsMovieFileFormat(format) ? kTextureToNodeMovie : 0);
        SnNode* shape = TextureToNode(format, path, flags, texture, size);
        if (!shape) {
            if (reporter && !quiet)
                reporter->Error("Cannot show %s in an Inline", path);
            return -1;
        }
        target->addNode(shape);
        return 0;
    }
    return ReadVrmlFile(path, format, file, reporter, target, quiet);
}

int SnInline::ReadSceneFile(const char* path, GFileFormat format, GFile* file, GReporter* reporter)
{
    return ReadFile(path, format, file, reporter, this, 0);
}

int SnInline::PrepareChildren(GTraversal& caller, GPlayer* player)
{
    std::lock_guard<std::recursive_mutex> guard(getLock());
    using Kind = GLoadInlinesTraversal::LoadKind;
    GLoadInlinesTraversal t;
    if (player)
        player->InitTraversal(t);
    else
        t.inlineDepthLimit = caller.inlineDepthLimit;
    t.homeUrlFlag = true;
    t.viewCulling = false;
    // Inlines, sounds and geometry as the caller loads them; prototypes and scripts at once;
    // textures at once when workers fetch them. Movies wait for a frame that shows them.
    const auto callers = [&](Kind kind) { return std::max(caller.loadModes[kind], 0); };
    for (Kind kind : {Kind::inlineLoads, Kind::soundLoads, Kind::geometryLoads})
        t.loadModes[kind] = callers(kind);
    for (Kind kind : {Kind::prototypeLoads, Kind::scriptLoads})
        t.loadModes[kind] = std::max(callers(kind), kLoadAtOnce);
    t.loadModes[Kind::imageLoads] =
        player && player->LoadsInBackground() ? kLoadAtOnce : callers(Kind::imageLoads);
    t.loadModes[Kind::movieLoads] = 0;
    t.InitializeAttributes();
    // Every Switch and LOD choice, so that Inlines in hidden choices start loading too.
    t.traverseAll = true;
    // Nested worlds start loading at once, at the depth of this Inline's children: a chain of
    // worlds that name each other stops at the depth limit instead of nesting without end.
    t.inlineDepth = caller.inlineDepth;
    // The world taken in is counted before it is walked, here and by the walk that took it in
    // (its children are walked as this Inline's).
    if (player) {
        std::vector<SnNode*> roots;
        for (int i = 0; i < children.getNum(); i++)
            roots.push_back(children.get1(i));
        const int64_t reach = player->CountNewNodes(roots.data(), int(roots.size()), this);
        caller.nodeVisitLimit = std::min(caller.nodeVisitLimit + reach, INT64_MAX / 2);
        t.nodeVisitLimit = std::max(t.nodeVisitLimit, reach + 1);
    }
    t.visiting = this;
    const int result = TraverseChildren(t);
    pendingNestedLoads = t.requestsStarted;
    if (player)
        player->world.sceneInfoDirty++;
    return result;
}

int SnInline::Do(GLoadInlinesTraversal& t)
{
    if (t.homeUrlFlag && fileRef.homeUrl.isEmpty())
        if (const char* home = t.GetHomeUrl())
            fileRef.homeUrl = home;
    // A world a worker is parsing is still a running load.
    if (IsParsing()) {
        t.requestsStarted++;
        return kSkipped;
    }
    if (IsLoaded()) {
        std::unique_lock<std::recursive_mutex> guard(getLock(), std::try_to_lock);
        if (!guard.owns_lock() || IsParsing()) {
            t.requestsStarted++;
            return kSkipped;
        }
        return TraverseChildren(t);
    }
    if (!eligible(t))
        return kNotLoaded;
    Load(t);
    const int state = fileRef.GetState();
    // Asked to stop at the first Inline that started loading: no walk below starts another.
    if (state > kLastStateBeforeLoading && t.stopAfterFirst) {
        t.loadModes[kInlineLoadMode] = 0;
        return kStopWalk;
    }
    return state == kFileProcessed ? 0 : kNotLoaded;
}

bool SnInline::Unload()
{
    std::lock_guard<std::recursive_mutex> guard(getLock());
    incoming.Clear();
    fileRef.Release(true);
    fileRef.urlIndex = 0;
    fileRef.state = kFileSetUp;
    if (children.getNum() == 0)
        return false;
    deleteAll(false);
    children.OnChanged();
    sendIsLoaded(false);
    if (GPlayer* player = GPlayer::From(getBrowser()))
        player->world.sceneInfoDirty = 2;
    return true;
}

void SnInline::set_unload(SnField* value)
{
    if (value && value->IsA(SnSFBool::info) && static_cast<SnSFBool*>(value)->getValue())
        Unload();
}

int SnInline::OnFieldChanged(SnField* field)
{
    if (field == &isLoaded)
        return 0;
    if (field == &url || (field == &load && !load.getValue()))
        Unload();
    return SnScene::OnFieldChanged(field);
}

// ---- traversal entries

bool SnInline::eligible(GTraversal& t)
{
    if (!load.getValue() || t.inlineDepth > t.inlineDepthLimit ||
        t.loadModes[kInlineLoadMode] < kLoadsNow)
        return false;
    // An Inline added while the world runs is filed as soon as a walk loads it, so that the
    // unloading of Inlines not drawn lately counts it.
    if (!(getFlags() & registered))
        if (GPlayer* player = GPlayer::From(t.player))
            player->Register(this);
    return true;
}

int SnInline::TraverseChildren(GTraversal& t)
{
    if (!IsLoaded())
        return 0;
    return inScope(t, this, [&] { return SnGroup::TraverseChildren(t); });
}

int SnInline::TraverseChildren(GPathTraversal& t)
{
    if (!IsLoaded())
        return 0;
    return inScope(t, this, [&] { return SnGroup::TraverseChildren(t); });
}

int SnInline::Do(GTraversal& t)
{
    // A world a worker is parsing is still a running load for whoever counts them.
    if (IsParsing()) {
        t.requestsStarted++;
        return kSkipped;
    }
    if (!IsLoaded() && eligible(t))
        Load(t);
    std::unique_lock<std::recursive_mutex> guard(getLock(), std::defer_lock);
    if (IsParsing() || !guard.try_lock()) {
        t.requestsStarted++;
        return kSkipped;
    }
    return IsLoaded() ? TraverseChildren(t) : kNotLoaded;
}

int SnInline::Do(GPathTraversal& t)
{
    if (IsParsing())
        return kSkipped;
    if (!IsLoaded() && eligible(t))
        Load(t);
    std::unique_lock<std::recursive_mutex> guard(getLock(), std::defer_lock);
    if (IsParsing() || !guard.try_lock())
        return kSkipped;
    if (!IsLoaded())
        return kNotLoaded;
    GPathElement here(this, t.currentPath);
    here.index = -1;
    t.currentPath = &here;
    const int result = TraverseChildren(t);
    t.currentPath = here.next;
    return result;
}

bool SnInline::hasDeclaredBox() const
{
    return bboxSize.getValue().x >= 0;
}

int SnInline::Do(GglRenderTraversal& t)
{
    // A declared box wholly in view switches culling off below; it is back on every way out.
    struct KeepViewCulling {
        GglRenderTraversal& t;
        const bool viewCulling;
        ~KeepViewCulling() { t.viewCulling = viewCulling; }
    } keep {t, t.viewCulling};
    auto drawBox = [&]() {
        if (!hasDeclaredBox() || !t.renderState)
            return kSkipped;
        const auto c = bboxCenter.getValue();
        const auto h = bboxSize.getValue() * 0.5f;
        t.renderState->RenderCubeEdges(c - h, c + h);
        return kNotLoaded;
    };
    // A walk never waits for a worker's parse: the count is raised before the worker locks.
    // The parse still counts as a running load, so the frame asks for another.
    if (IsParsing()) {
        t.requestsStarted++;
        return drawBox();
    }
    if (!(status & statusComputed))
        computeStatusFlags(t);
    if (cullDeclaredBox(t))
        return kCulled;
    GPlayer* player = GPlayer::From(t.player);
    if (player)
        lastUsedTime = player->currentTime;
    // Only so many scene files are taken in per frame; the rest wait for the next one.
    const bool underLimit = !player || player->completedLoads < player->sceneLoadLimit;
    if (!IsLoaded() && eligible(t) && underLimit)
        Load(t);
    std::unique_lock<std::recursive_mutex> guard(getLock(), std::defer_lock);
    if (IsParsing() || !guard.try_lock()) {
        t.requestsStarted++;
        return drawBox();
    }
    // While preloading, a world whose nested worlds are still loading counts as not loaded:
    // it shows its declared box until every nested load is done, and only then says so.
    bool ready = IsLoaded();
    if (ready && player && player->loads.preloadInlines && pendingNestedLoads > 0) {
        PrepareChildren(t, player);
        ready = pendingNestedLoads <= 0;
        if (ready)
            sendIsLoaded(true);
        else
            t.requestsStarted++;
    }
    int result = kSkipped;
    if (!ready) {
        result = drawBox();
    } else {
        try {
            result = inScope(t, this, [&] { return SnScene::Do(t); });
        } catch (const std::exception& error) {
            failedWhileDrawing(t, error.what());
        } catch (...) {
            failedWhileDrawing(t, "unknown error");
        }
    }
    return result;
}

void SnInline::failedWhileDrawing(GTraversal& t, const char* what)
{
    if (GReporter* reporter = t.getReporter())
        reporter->Error("Inline %s could not be drawn (%s); unloaded\n", GetUrl(), what);
    // The entry that failed stays the current one, so the next load step moves on from it.
    const int index = fileRef.urlIndex;
    Unload();
    fileRef.Release(true);
    fileRef.urlIndex = index;
    fileRef.state = kFileUnusable;
}

int SnInline::Do(GBBoxTraversal& t)
{
    if (hasDeclaredBox() && (t.useDeclaredBoxes || !IsLoaded())) {
        addDeclaredBox(t);
        return 1;
    }
    std::unique_lock<std::recursive_mutex> guard(getLock(), std::defer_lock);
    if (IsParsing() || !guard.try_lock())
        return kSkipped;
    return IsLoaded() ? SnGroup::Do(t) : kNotLoaded;
}
