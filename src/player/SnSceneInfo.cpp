/*
 * Fills and runs a world's registry. A registration walk hands each node it meets to Do, which
 * sorts it by runtime type into lists and notes the place of lights and viewpoints. On later ticks
 * the Trigger, media, inline and script methods go through those lists. Each list holds a
 * reference, so a count of 1 marks an entry that is otherwise unused, and dead entries are purged
 * after a pass rather than during it. Some lists have companions, such as lights with lightPaths
 * and scripts with filedScripts, that must change together. Flush empties the registry before it
 * is refilled or destroyed.
 */
#include "player/SnSceneInfo.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/GReporter.h"
#include "base/Ref.h"
#include "nodes/texture/SnTexture.h"
#include "player/SnInline.h"
#include "render/GMatrixStack.h"
#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "render/SnElement.h"
#include "resources/GFileFormat.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnKindOf.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnReferenceLoops.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFString.h"
#include "view/SnViewpointGroup.h"

// Both call tables are static, so all registries share them. Their pointers start null, and the
// code tests a pointer before calling through it.
SnSceneInfo::ScriptCalls SnSceneInfo::scriptCalls;
SnSceneInfo::MediaCalls SnSceneInfo::mediaCalls;

namespace {

// Most filed classes live in libraries above the player: their records are found by name once
// (every record exists before main runs); a class that is not linked matches nothing.
const TypeInfo* sceneInfoRecord(const char* name)
{
    return SnRecordNamed(name);
}

// Holds one type record per class name. A null record stays in the table and isKind treats it as
// no match, so callers need no test of their own.
struct SceneInfoKinds {
    const TypeInfo* timeSensor = sceneInfoRecord("SnTimeSensor");
    const TypeInfo* movieTexture = sceneInfoRecord("SnMovieTexture");
    const TypeInfo* audioNode = sceneInfoRecord("SnAudioNode");
    const TypeInfo* soundNode = sceneInfoRecord("SnSoundNode");
    const TypeInfo* script = sceneInfoRecord("SnScript");
    const TypeInfo* sensor = sceneInfoRecord("SnSensor");
    const TypeInfo* menuSensor = sceneInfoRecord("SnMenuSensor");
    const TypeInfo* deviceSensor = sceneInfoRecord("SnDeviceSensor");
    const TypeInfo* keySensor = sceneInfoRecord("SnKeyDeviceSensorNode");
    const TypeInfo* mouseSensor = sceneInfoRecord("SnMouseSensor");
    const TypeInfo* triggerSensor = sceneInfoRecord("SnTriggerSensor");
    const TypeInfo* light = sceneInfoRecord("SnLightNode");
    const TypeInfo* viewpoint = sceneInfoRecord("SnViewpointNode");
    const TypeInfo* background = sceneInfoRecord("SnBackgroundNode");
    const TypeInfo* fog = sceneInfoRecord("SnFog");
    const TypeInfo* navigationInfo = sceneInfoRecord("SnNavigationInfo");
    const TypeInfo* worldInfo = sceneInfoRecord("SnWorldInfo");
    const TypeInfo* camera = sceneInfoRecord("SnCamera");
    const TypeInfo* geometry = sceneInfoRecord("SnGeometryNode");
    const TypeInfo* shape = sceneInfoRecord("SnShape");
    const TypeInfo* protoInstance = sceneInfoRecord("SnProtoInstance");
    const TypeInfo* group = sceneInfoRecord("SnGroup");
    const TypeInfo* switchNode = sceneInfoRecord("SnSwitch");
    const TypeInfo* switchX3D = sceneInfoRecord("SnSwitchX3D");
    const TypeInfo* lod = sceneInfoRecord("SnLOD");
    const TypeInfo* layer2D = sceneInfoRecord("SnLayer2D");
    const TypeInfo* layer3D = sceneInfoRecord("SnLayer3D");
    const TypeInfo* layer = sceneInfoRecord("SnLayer");
    const TypeInfo* compositeTexture = sceneInfoRecord("SnCompositeTexture3D");
    const TypeInfo* compositeTexture2D = sceneInfoRecord("SnCompositeTexture2D");
    const TypeInfo* renderToTexture = sceneInfoRecord("SnGroupRenderToTexture");
    const TypeInfo* postProcessing = sceneInfoRecord("SnPostProcessing");
};

// The records are looked up on the first call and kept for the rest of the run. A name not found
// then stays null, even if its class were to appear later.
const SceneInfoKinds& sceneInfoKinds()
{
    static const SceneInfoKinds k;
    return k;
}

// Accepts a null node, which lets callers pass the parent of a root node unchecked, and a null
// record.
bool isKind(const SnNode* node, const TypeInfo* record)
{
    return node && record && node->IsA(record);
}

// A layer or a composite texture draws a scene of its own, apart from the world's.
bool drawsOwnScene(const SnNode* node)
{
    const SceneInfoKinds& k = sceneInfoKinds();
    return isKind(node, k.layer) || isKind(node, k.layer2D) || isKind(node, k.layer3D) ||
        isKind(node, k.compositeTexture) || isKind(node, k.compositeTexture2D);
}

// A group that draws its children into textures while it is enabled.
bool isEnabledPass(const SnNode* node)
{
    const SceneInfoKinds& k = sceneInfoKinds();
    if (!isKind(node, k.renderToTexture) && !isKind(node, k.postProcessing))
        return false;
    // A pass without a boolean "enabled" field counts as enabled. The field is read afresh on
    // every call, so the answer can change while the scene runs.
    auto* enabled = dynamic_cast<SnSFBool*>(const_cast<SnNode*>(node)->getField("enabled"));
    return !enabled || enabled->getValue();
}

// Whether the walk is inside such a scene or pass: what it meets there is not the world's.
bool insideOwnScene(const GPathTraversal& t)
{
    // Climbs from the parent of the visited node to the root. The visited node itself is not on
    // currentPath yet, so a layer is not counted as being inside itself.
    for (const GPathElement* e = t.currentPath; e; e = e->next)
        if (drawsOwnScene(e->node) || isEnabledPass(e->node))
            return true;
    return false;
}

// A node's player is written only when it changes: the same node may be filed along many paths.
void setBrowserOf(SnNode* node, IBrowserContext* browser)
{
    if (node && browser && node->getBrowser() != browser)
        node->setBrowser(browser);
}

constexpr uint32_t kRegistered = 0x2;  // node flag: the node is entered in a registry

// A list entry is live while something besides the list holds its node.
bool isLive(const SnNode* node)
{
    return node && node->getRefCount() > 1;
}

void purgeDead(SnMFNode& list)
{
    // The 1 stands for the list's own reference: entries that have no other holder go.
    list.removeUnused(1);
}

// Answers false for null or for a node already listed. Callers with a parallel vector push to it
// only on true, which keeps the indices matched. The search is linear in the length of the list.
bool addOnce(SnMFNode& list, SnNode* node)
{
    if (!node || list.find(node) >= 0)
        return false;
    list.append(node);
    node->setFlags(kRegistered);
    return true;
}

// Clears the target first, so both arguments must be different lists: copying a list onto itself
// would empty it. The copy holds its own references, which keeps the nodes alive when the source
// is cleared.
void copyList(SnMFNode& to, const SnMFNode& from)
{
    to.deleteAll();
    for (int i = 0; i < from.getNum(); i++)
        to.append(from.get1(i));
}

// Calls f on every live node of list (held during the call: a pass may empty the list) and
// purges the list when an entry was not live. Answers the answers or'ed.
template <class F> int eachLive(SnMFNode& list, F f)
{
    int answer = 0;
    bool dead = false;
    // The length is read again on every step because f may shorten or extend the list. Purging
    // waits until the loop ends, so that it does not shift entries under the index.
    for (int i = 0; i < list.getNum(); i++) {
        SnNode* node = list.get1(i);
        if (!isLive(node)) {
            dead = true;
            continue;
        }
        // Without this reference, f could cause the node to be destroyed while its own method is
        // still running.
        Ref<SnNode> hold(node);
        answer |= f(node);
    }
    if (dead)
        purgeDead(list);
    return answer;
}

// Answers 0 when no state call is installed. That equals neither scriptParsed nor
// scriptInitialized, so such a script is neither queued nor called.
int scriptState(SnNode* script)
{
    return SnSceneInfo::scriptCalls.state ? SnSceneInfo::scriptCalls.state(script) : 0;
}

}  // namespace

// Destroying the lists would release their references but leave loops among the nodes intact, so
// the loops are broken here first.
SnSceneInfo::~SnSceneInfo()
{
    Flush(true);
}

// Copies references, not nodes: both registries then list the same node objects. Self-assignment
// must return early, because copyList would empty each list.
SnSceneInfo& SnSceneInfo::operator=(const SnSceneInfo& other)
{
    if (this == &other)
        return *this;
    for (auto [to, from] : {std::pair {&timeSensors, &other.timeSensors},
                            {&scripts, &other.scripts},
                            {&viewpoints, &other.viewpoints},
                            {&lights, &other.lights},
                            {&passLights, &other.passLights},
                            {&loopNodes, &other.loopNodes},
                            {&audioNodes, &other.audioNodes},
                            {&soundNodes, &other.soundNodes},
                            {&scheduledNodes, &other.scheduledNodes},
                            {&timeDependentNodes, &other.timeDependentNodes},
                            {&movieTextures, &other.movieTextures},
                            {&scriptsToInitialize, &other.scriptsToInitialize},
                            {&scriptsToShutdown, &other.scriptsToShutdown},
                            {&menuSensors, &other.menuSensors},
                            {&deviceSensors, &other.deviceSensors},
                            {&keySensors, &other.keySensors},
                            {&mouseSensors, &other.mouseSensors},
                            {&triggerSensors, &other.triggerSensors},
                            {&inlines, &other.inlines}})
        copyList(*to, *from);
    // The sets are rebuilt from the lists just copied. If they disagreed, fileScript would refuse
    // a script that is not listed or list one twice.
    for (auto [filed, list] :
         {std::pair {&filedScripts, &scripts}, {&filedToInitialize, &scriptsToInitialize}}) {
        filed->clear();
        for (int i = 0; i < list->getNum(); i++)
            filed->insert(list->get1(i));
    }
    // The paths and matrices are matched to lights, passLights and viewpoints by index, so they
    // are copied along with those lists.
    lightPaths = other.lightPaths;
    passLightPaths = other.passLightPaths;
    viewpointPaths = other.viewpointPaths;
    viewpointMatrices = other.viewpointMatrices;
    background.set(other.background.getValue(), false);
    fog.set(other.fog.getValue(), false);
    navigationInfo.set(other.navigationInfo.getValue(), false);
    worldInfo.set(other.worldInfo.getValue(), false);
    camera.set(other.camera.getValue(), false);
    nodeCount = other.nodeCount;
    recordFirstNodes = other.recordFirstNodes;
    // These are plain pointers without a reference of their own. The copied viewpoints and lights
    // lists keep their nodes alive.
    firstViewpoint = other.firstViewpoint;
    firstLight = other.firstLight;
    shutdownPosition = other.shutdownPosition;
    return *this;
}

// ---- filing

bool SnSceneInfo::RegisterTimeSensor(SnNode* node)
{
    return addOnce(timeSensors, node);
}

// The set insertion is both the duplicate test and the record of filing. Whoever removes a script
// from the list must also erase it from the set, or it can never be filed again.
bool SnSceneInfo::fileScript(SnMFNode& list, std::unordered_set<const SnNode*>& filed, SnNode* node)
{
    if (!node || !filed.insert(node).second)
        return false;
    list.append(node);
    node->setFlags(kRegistered);
    return true;
}

// A script is queued for initialization only when it is new to scripts and its state is
// scriptParsed at that moment. Registering it again later does not queue it, whatever its state
// has become.
bool SnSceneInfo::RegisterScript(SnNode* node)
{
    if (!fileScript(scripts, filedScripts, node))
        return false;
    if (scriptState(node) == scriptParsed)
        fileScript(scriptsToInitialize, filedToInitialize, node);
    return true;
}

bool SnSceneInfo::RegisterViewpoint(SnNode* node)
{
    return addOnce(viewpoints, node);
}

// A light met along a second path is refused before the push, so it keeps the path on which it was
// first met and lightPaths[i] still belongs to lights[i].
bool SnSceneInfo::RegisterLight(SnNode* node, const SnPath& path)
{
    if (!addOnce(lights, node))
        return false;
    lightPaths.push_back(path);
    if (!firstLight)
        firstLight = node;
    return true;
}

bool SnSceneInfo::RegisterMovieTexture(SnNode* node)
{
    return addOnce(movieTextures, node);
}

bool SnSceneInfo::RegisterAudioNode(SnNode* node)
{
    return addOnce(audioNodes, node);
}

bool SnSceneInfo::RegisterSoundNode(SnNode* node)
{
    return addOnce(soundNodes, node);
}

bool SnSceneInfo::RegisterInline(SnNode* node)
{
    return addOnce(inlines, node);
}

bool SnSceneInfo::RegisterTimeDependent(SnNode* node)
{
    return addOnce(timeDependentNodes, node);
}

// The table is tried in order and the first matching kind decides, so a sensor enters at most one
// list. False means either an unlisted kind or a sensor that was already filed.
bool SnSceneInfo::RegisterSensor(SnNode* node)
{
    const SceneInfoKinds& k = sceneInfoKinds();
    const std::pair<const TypeInfo*, SnMFNode*> table[] = {
        {k.timeSensor, &timeSensors},     {k.menuSensor, &menuSensors},
        {k.deviceSensor, &deviceSensors}, {k.keySensor, &keySensors},
        {k.mouseSensor, &mouseSensors},   {k.triggerSensor, &triggerSensors}};
    for (const auto& [record, list] : table)
        if (isKind(node, record))
            return addOnce(*list, node);
    return false;
}

// Duplicates are kept on purpose of the pass loop: a node scheduled twice before a pass gets two
// time steps in it.
void SnSceneInfo::Schedule(SnNode* node)
{
    if (node)
        scheduledNodes.append(node);
}

// Files a light with its path from the root. The registered flag is set before any test, so a
// light that is turned away below carries it too.
void SnSceneInfo::fileLight(GPathTraversal& t, SnNode* node)
{
    const SceneInfoKinds& k = sceneInfoKinds();
    node->setFlags(kRegistered);
    // A light at the root has no parent and is accepted. Otherwise the direct parent must be a
    // grouping, switch, LOD or prototype instance node.
    SnNode* parent = t.currentPath ? t.currentPath->node : nullptr;
    if (parent && !isKind(parent, k.group) && !isKind(parent, k.switchNode) &&
        !isKind(parent, k.switchX3D) && !isKind(parent, k.lod) && !isKind(parent, k.protoInstance))
        return;
    // A light inside a layer or a texture's scene lights that only: it is applied where it is
    // drawn. One inside an enabled pass is too, but is kept apart: switched off at run time, the
    // pass is a plain group whose light lights the world.
    bool inPass = false;
    // The whole path is searched, not just up to the first pass: a layer further out still
    // excludes a light that sits in an enabled pass.
    for (const GPathElement* e = t.currentPath; e; e = e->next) {
        if (drawsOwnScene(e->node))
            return;
        inPass = inPass || isEnabledPass(e->node);
    }
    SnPath path;
    // A temporary link that puts the light in front of the current path, so that SetByList records
    // the light as well as its ancestors.
    GPathElement here(node, t.currentPath);
    path.SetByList(&here);
    if (!inPass)
        RegisterLight(node, path);
    else if (addOnce(passLights, node))
        passLightPaths.push_back(path);
}

bool SnSceneInfo::IsInEnabledPass(const SnPath& path)
{
    for (int i = 0; i < path.getLength(); ++i)
        if (isEnabledPass(path[i]->node.get()))
            return true;
    return false;
}

// Lists a viewpoint together with its matrix and path. All the tests come before
// RegisterViewpoint, and both vectors are pushed after it succeeds, so the three stay matched by
// index.
void SnSceneInfo::fileViewpoint(GPathTraversal& t, SnNode* node)
{
    const SceneInfoKinds& k = sceneInfoKinds();
    node->setFlags(kRegistered);
    // Until the world has a first viewpoint, one without a name or description is still accepted.
    // After that, a viewpoint needs at least one of the two.
    if (firstViewpoint && node->getName().isEmpty()) {
        auto* description = dynamic_cast<SnSFString*>(node->getField("description"));
        if (!description || description->getValue().isEmpty())
            return;
    }
    // A viewpoint deeper in a layer is listed so that the layer finds where it is placed; an
    // X3D Layer draws with the world's view, so its viewpoints serve nothing.
    SnNode* parent = t.currentPath ? t.currentPath->node : nullptr;
    // Only the direct parent is tested here, so a viewpoint placed straight under a layer or
    // composite texture is dropped while one deeper down goes on to the next test.
    if (drawsOwnScene(parent))
        return;
    for (const GPathElement* e = t.currentPath; e; e = e->next)
        if (isKind(e->node, k.layer))
            return;
    if (!RegisterViewpoint(node))
        return;
    // The matrix is the one in force at this point of the walk. Without a matrix stack a default
    // Matrix is stored, so that the index still has an entry.
    const GMatrixStack* placed = GMatrixStack::Current(t);
    viewpointMatrices.push_back(placed ? placed->transformation : Matrix());
    SnPath path;
    GPathElement here(node, t.currentPath);
    path.SetByList(&here);
    // A pass's viewpoint is listed, but the world does not start from it.
    if (path.GetSceneRootIndex() == 0 && !firstViewpoint && !insideOwnScene(t))
        firstViewpoint = node;
    viewpointPaths.push_back(path);
}

// Visits one node. The order matters: the loop check, player and node count apply to every scene
// node, then come the first bindable nodes, then the viewpoint group's early exit, and last the
// filing by kind.
int SnSceneInfo::Do(GPathTraversal& t, GNode* object)
{
    auto* node = RTCast<SnNode>(object);
    if (!node)
        return 0;
    const SceneInfoKinds& k = sceneInfoKinds();

    // A node found among its own ancestors closes a reference loop. It is flagged and remembered
    // in loopNodes so that Flush can break the loop, and the visit then continues as usual.
    for (const GPathElement* e = t.currentPath; e; e = e->next)
        if (e->node == node) {
            node->setFlags(SnNode::onReferenceLoop);
            loopNodes.add(node);
            break;
        }

    setBrowserOf(node, t.player);
    nodeCount++;

    SnWWWInlineElement* inlineScope = SnWWWInlineElement::Current(t);
    // Nodes met inside an Inline do not become the world's first background, fog and so on, though
    // they are still filed by kind below.
    const bool inInline = inlineScope && isKind(inlineScope->node, &SnInline::info);
    // The world's first bindable nodes are the world's own, not those of a layer or a texture.
    if (recordFirstNodes && !inInline) {
        const std::pair<const TypeInfo*, SnSFNode*> slots[] = {{k.background, &background},
                                                               {k.fog, &fog},
                                                               {k.navigationInfo, &navigationInfo},
                                                               {k.worldInfo, &worldInfo},
                                                               {k.camera, &camera}};
        for (const auto& [record, slot] : slots)
            if (isKind(node, record)) {
                // The slot is filled only while it is empty, so the order of the walk decides
                // which node is first.
                if (!insideOwnScene(t))
                    first(*slot, node);
                break;
            }
    }

    // With a positive registrationValue the geometry warning and the filing of lights and
    // viewpoints are skipped. Sensors, scripts, media and inlines are filed all the same.
    const bool inFields = t.registrationValue > 0;
    SnNode* parent = t.currentPath ? t.currentPath->node : nullptr;
    // Geometry at the root has no current path and gives no warning.
    if (isKind(node, k.geometry) && !inFields && t.currentPath &&
        !(isKind(parent, k.shape) || isKind(parent, k.protoInstance)))
        if (GReporter* reporter = t.getReporter(); reporter && !reporter->noWarnings)
            reporter->Warning("Geometry node %s is not child of a shape node!\n",
                              node->getName().getString() ? node->getName().getString() : "");

    // A viewpoint group lists its viewpoints itself, and only while it is displayed.
    if (auto* group = RTCast<SnViewpointGroup>(node)) {
        for (int i = 0; i < group->children.getNum(); ++i)
            setBrowserOf(group->children.get1(i), t.player);
        // The group files its viewpoints through fileViewpoint of this registry. The 0 returned
        // next skips the rest of the filing for the group.
        group->Do(t, *this);
        return 0;
    }
    if (!inFields) {
        if (isKind(node, k.light))
            fileLight(t, node);
        else if (isKind(node, k.viewpoint))
            fileViewpoint(t, node);
    }

    if (isKind(node, k.sensor)) {
        // Filed once: the walks that meet the sensor later leave it alone.
        node->setFlags(kRegistered);
        RegisterSensor(node);
    } else if (isKind(node, k.script))
        RegisterScript(node);
    else if (isKind(node, k.movieTexture))
        RegisterMovieTexture(node);
    else if (isKind(node, k.audioNode))
        RegisterAudioNode(node);
    else if (isKind(node, k.soundNode))
        RegisterSoundNode(node);
    else if (isKind(node, &SnInline::info))
        RegisterInline(node);

    const SnFieldData* table = node->getFieldData();
    // Time sensors and movie textures are left out because their own lists already give them the
    // time; filing them here too would step them twice in a tick. Audio nodes are left out as
    // well.
    if (table && (table->classFlags & SnFieldData::wantsTimeSteps) && !isKind(node, k.timeSensor) &&
        !isKind(node, k.movieTexture) && !isKind(node, k.audioNode))
        RegisterTimeDependent(node);
    return 1;
}

// ---- time

int SnSceneInfo::TriggerScheduledTimeSensors(double t)
{
    // The queue is moved into a local list before any node runs. Nodes scheduled during the pass
    // therefore land in the emptied queue and wait for the next pass, and the local list keeps the
    // running ones alive.
    SnMFNode pass;
    copyList(pass, scheduledNodes);
    scheduledNodes.deleteAll();
    int answer = 0;
    for (int i = 0; i < pass.getNum(); i++)
        if (SnNode* node = pass.get1(i))
            answer = node->OnTimeChange(t);
    return answer;
}

// The answer reflects the direct calls only; what the scheduled passes return does not count
// towards it.
bool SnSceneInfo::TriggerTimeSensors(double t)
{
    // Requests left over from an earlier tick are dropped, so the passes below serve only what
    // this tick's sensors schedule.
    if (scheduledNodes.getNum() > 0)
        scheduledNodes.deleteAll();
    bool active = false, dead = false;
    // A sensor's events may change the list (even rebuild the registry): the count is read
    // again on every step and the sensor is held while it runs.
    for (int i = 0; i < timeSensors.getNum(); i++) {
        SnNode* node = timeSensors.get1(i);
        if (!isLive(node)) {
            dead = true;
            continue;
        }
        Ref<SnNode> hold(node);
        // An earlier sensor may have scheduled this one. Its request is taken back because the
        // call below serves it; a request made during or after that call stays for the passes.
        scheduledNodes.remove(node);
        if (node->OnTimeChange(t) > 0)
            active = true;
    }
    // Nodes that keep scheduling each other would never empty the queue. After 6 passes the tick
    // gives up, and what remains is discarded at the start of the next call.
    for (int pass = 0; pass < maxScheduledPasses && scheduledNodes.getNum() > 0; pass++)
        TriggerScheduledTimeSensors(t);
    if (dead)
        purgeDead(timeSensors);
    return active;
}

int SnSceneInfo::TriggerMovieTextures(double t)
{
    return eachLive(movieTextures, [t](SnNode* node) { return node->OnTimeChange(t); });
}

int SnSceneInfo::TriggerMedia(double t)
{
    int answer = eachLive(soundNodes, [t](SnNode* node) { return node->OnTimeChange(t); });
    // Audio nodes get no time step here. The empty call makes eachLive purge the dead entries, as
    // it does in PauseMedia and MuteUnrenderedSounds.
    eachLive(audioNodes, [](SnNode*) { return 0; });
    answer |= eachLive(timeDependentNodes, [t](SnNode* node) { return node->OnTimeChange(t); });
    return answer;
}

void SnSceneInfo::ReleaseMovieSurfaces()
{
    eachLive(movieTextures, [](SnNode* node) {
        if (auto* texture = dynamic_cast<SnTexture*>(node))
            texture->ReleaseSurface();
        return 0;
    });
}

int SnSceneInfo::PauseMedia(SnSFBool& pause)
{
    const bool on = pause.getValue();
    for (SnMFNode* list : {&movieTextures, &soundNodes})
        eachLive(*list, [on](SnNode* node) {
            if (mediaCalls.pause)
                mediaCalls.pause(node, on);
            return 0;
        });
    eachLive(audioNodes, [](SnNode*) { return 0; });
    return 0;
}

bool SnSceneInfo::MuteUnrenderedSounds(double time)
{
    const int muted = eachLive(soundNodes, [time](SnNode* node) {
        return mediaCalls.muteUnrendered && mediaCalls.muteUnrendered(node, time) ? 1 : 0;
    });
    eachLive(audioNodes, [](SnNode*) { return 0; });
    return muted != 0;
}

// Unlike the passes built on eachLive, this also calls Term on entries that only the list still
// holds, before they are purged.
int SnSceneInfo::TermMedia()
{
    for (SnMFNode* list : {&soundNodes, &timeDependentNodes, &movieTextures}) {
        bool dead = false;
        for (int i = 0; i < list->getNum(); i++)
            if (SnNode* node = list->get1(i)) {
                // Must be read before the hold below, which raises the count and would make a dead
                // entry look live.
                dead = dead || !isLive(node);
                Ref<SnNode> hold(node);
                node->Term();
            }
        if (dead)
            purgeDead(*list);
    }
    return 0;
}

void SnSceneInfo::TermSoundNodes()
{
    eachLive(soundNodes, [](SnNode* node) {
        Ref<SnNode> hold(node);
        node->Term();
        return 0;
    });
}

bool SnSceneInfo::HasMedia() const
{
    // Counts entries without testing whether they are live, so it can answer true until a pass has
    // purged the dead ones.
    return soundNodes.getNum() > 0 || audioNodes.getNum() > 0 || timeDependentNodes.getNum() > 0 ||
        movieTextures.getNum() > 0;
}

// ---- inlines

SnScene* SnSceneInfo::FindInline(const char* url) const
{
    // A null URL finds nothing. The comparison is exact, including case, and the first match in
    // filing order wins.
    if (!url)
        return nullptr;
    for (int i = 0; i < inlines.getNum(); i++)
        if (auto* scene = dynamic_cast<SnScene*>(inlines.get1(i)))
            if (std::strcmp(scene->GetUrl(), url) == 0)
                return scene;
    return nullptr;
}

// Collects the live, loaded Inlines last used before time, sorts them by age and unloads the first
// k. Below minimum candidates, none is unloaded and the answer is 0.
int SnSceneInfo::UnloadSomeInlines(double time, int minimum, int permille)
{
    std::vector<SnInline*> candidates;
    bool dead = false;
    for (int i = 0; i < inlines.getNum(); i++) {
        SnNode* node = inlines.get1(i);
        if (!isLive(node)) {
            dead = true;
            continue;
        }
        auto* scene = dynamic_cast<SnInline*>(node);
        if (scene && scene->IsLoaded() && scene->lastUsedTime < time)
            candidates.push_back(scene);
    }
    const int n = int(candidates.size());
    int k = 0;
    if (n >= minimum && n > 0) {
        // Stable, so Inlines with equal times are unloaded in the order they were filed.
        std::stable_sort(
            candidates.begin(), candidates.end(),
            [](const SnInline* a, const SnInline* b) { return a->lastUsedTime < b->lastUsedTime; });
        constexpr int kPerMille = 1000;
        // With 7 candidates, permille 500 gives 7 * 500 / 1000 = 3, rounded down. Permille -2500
        // is a plain count instead: 2500 / 1000 = 2. The product is taken in 64 bits so that large
        // values do not overflow.
        if (permille > 0)
            k = int(int64_t(n) * permille / kPerMille);
        else if (permille == 0)
            k = n;
        else
            k = -permille / kPerMille;
        // A permille above 1000 or a large negative one could ask for more than there are.
        k = std::min(k, n);
        for (int i = 0; i < k; i++) {
            // The temporary reference lasts until the end of this statement, so the Inline
            // outlives its own Unload and the test on the next line does not count it.
            Ref<SnInline>(candidates[i])->Unload();
            dead = dead || !isLive(candidates[i]);  // the list still holds it
        }
    }
    if (dead)
        purgeDead(inlines);
    return k;
}

// ---- scripts

int SnSceneInfo::ScriptsCallInitialize()
{
    if (scriptsToInitialize.getNum() == 0)
        return 0;
    // The queue is copied and cleared first, so a script filed by an initialize call waits for the
    // next round instead of changing the list being walked.
    SnMFNode waiting;
    copyList(waiting, scriptsToInitialize);
    scriptsToInitialize.deleteAll();
    filedToInitialize.clear();
    int called = 0;
    for (int i = 0; i < waiting.getNum(); i++) {
        SnNode* script = waiting.get1(i);
        if (!script)
            continue;
        script->setFlags(kRegistered);
        // The local list accounts for one reference, so a count above 1 means another holder. The
        // state is read again because it may have changed since the script was queued.
        if (script->getRefCount() > 1 && scriptState(script) == scriptParsed &&
            scriptCalls.initialize) {
            scriptCalls.initialize(script);
            called = 1;
        }
    }
    return called;
}

int SnSceneInfo::ScriptsCallShutdown()
{
    if (scriptsToShutdown.getNum() == 0)
        return 0;
    // Same scheme as in ScriptsCallInitialize: requests that arrive during the calls are left for
    // the next round.
    SnMFNode queued;
    copyList(queued, scriptsToShutdown);
    scriptsToShutdown.deleteAll();
    int called = 0;
    for (int i = 0; i < queued.getNum(); i++) {
        SnNode* script = queued.get1(i);
        const int state = script ? scriptState(script) : 0;
        // A script that was parsed but not initialized is shut down too. One held by nothing but
        // the local list gets no call and is released when that list goes.
        if (script && script->getRefCount() > 1 &&
            (state == scriptInitialized || state == scriptParsed) && scriptCalls.shutdown) {
            scriptCalls.shutdown(script);
            called = 1;
        }
    }
    return called;
}

// Works on entries whose only reference is the one in scripts. Removal swaps the last entry into
// the gap, so the order of scripts is not preserved.
int SnSceneInfo::ScriptsCheckShutdown(int first, int count)
{
    if (count < 0)
        count = scripts.getNum();
    // The end shrinks with every removal, so at most count entries are examined. With A B C D E,
    // first 0 and count 3, dropping B moves E into its place; E is examined next and C is left for
    // another call.
    int end = first + count;
    for (int i = first; i < end && i < scripts.getNum();) {
        SnNode* script = scripts.get1(i);
        if (!script || !isKind(script, sceneInfoKinds().script) || script->getRefCount() > 1) {
            i++;
            continue;
        }
        // Keeps the script alive through its shutdown call and its removal from the list, until it
        // has been erased from the set. Its fields are flushed after the shutdown call, which can
        // therefore still use them.
        Ref<SnNode> hold(script);
        const int state = scriptState(script);
        if ((state == scriptInitialized || state == scriptParsed) && scriptCalls.shutdown)
            scriptCalls.shutdown(script);
        script->flushNodeFields();
        scripts.deleteElementSwap(i);
        // A stale pointer left in the set could make fileScript refuse a new script created at the
        // same address.
        filedScripts.erase(script);
        end--;  // the last entry moved here and is examined next
    }
    return 0;
}

// Takes a sixth of n, at least 10, and varies it by about a tenth. For n = 600, b is 100 and t is
// 10, so the result runs from 90 to 109. For n = 30, b is 10 and t is 1, which gives 9 or 10. r
// must not be negative, or the result can fall below that range.
int SnSceneInfo::ShutdownWindow(int n, int r)
{
    constexpr int kShare = 6, kLeast = 10, kJitter = 10;
    int b = n / kShare;
    if (b < kLeast + 1)
        b = kLeast;
    const int t = b / kJitter;
    return t > 0 ? b + r % (2 * t) - t : b;
}

int SnSceneInfo::ShutdownSomeScripts()
{
    const int n = scripts.getNum();
    if (n == 0)
        return 0;
    int w = ShutdownWindow(n, std::rand());
    int start;
    // A window larger than the list covers it once from the start, so no script is examined twice
    // in a call.
    if (w > n) {
        w = n;
        shutdownPosition = 0;
        start = 0;
    } else {
        // The list may have shrunk since the last call, so the stored position is brought back
        // into range.
        start = shutdownPosition % n;
        shutdownPosition = start;
    }
    // The window wraps around the end. With n = 20, start 15 and w = 10, it checks entries 15 to
    // 19 and then 0 to 4.
    if (start + w > n) {
        ScriptsCheckShutdown(start, n - start);
        ScriptsCheckShutdown(0, w - (n - start));
    } else {
        ScriptsCheckShutdown(start, w);
    }
    // May pass the end of the list; the remainder taken on the next call wraps it. In the example
    // above, 25 becomes 5.
    shutdownPosition += w;
    return 0;
}

// ---- loops and flushing

void SnSceneInfo::CheckNodesWithLoops(SnMFNode& list)
{
    // Counting a node's references from its own subtree is not enough: its loop partner may be
    // held from outside and still see the node's fields. Only loops nothing outside reaches go;
    // the rest stay listed for a later check.
    SnReleaseSelfHeldLoops(list);
}

// Empties the registry in an order that lets loops be broken. recordFirstNodes and
// shutdownPosition keep their values, the latter being brought into range when it is next used.
void SnSceneInfo::Flush(bool breakLoops)
{
    // Must run while scripts still lists them: a script may hold itself alive through its node
    // fields, and once the list is cleared it could no longer be reached from here.
    if (breakLoops)
        for (int i = 0; i < scripts.getNum(); i++)
            if (SnNode* script = scripts.get1(i); script && script->getRefCount() <= 1)
                script->flushNodeFields();
    nodeCount = 0;
    // Cleared along with the lists, since these pointers hold no reference and would dangle once
    // the nodes are released.
    firstViewpoint = firstLight = nullptr;
    for (SnMFNode* list : {&timeSensors, &scripts, &viewpoints, &lights, &passLights, &audioNodes,
                           &soundNodes, &scheduledNodes, &timeDependentNodes, &movieTextures,
                           &scriptsToInitialize, &scriptsToShutdown, &menuSensors, &deviceSensors,
                           &keySensors, &mouseSensors, &triggerSensors, &inlines})
        list->deleteAll();
    // The sets hold bare pointers and must be emptied with their lists, or scripts met in the next
    // walk would be taken as already filed.
    filedScripts.clear();
    filedToInitialize.clear();
    lightPaths.clear();
    passLightPaths.clear();
    viewpointPaths.clear();
    viewpointMatrices.clear();
    background.set(nullptr, false);
    fog.set(nullptr, false);
    navigationInfo.set(nullptr, false);
    worldInfo.set(nullptr, false);
    camera.set(nullptr, false);
    // Comes last because a loop is broken only if nothing outside holds it, and the references of
    // the lists and slots above would count as outside holders. Without breakLoops, loopNodes
    // keeps its entries.
    if (breakLoops && loopNodes.getNum() > 0) {
        CheckNodesWithLoops(loopNodes);
        loopNodes.deleteAll();
    }
}
