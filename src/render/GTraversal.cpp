/*
 * Keeps one current attribute element per id while a walk descends, and works out the URLs,
 * refresh time and services that a load met on the way uses. Set installs the base elements, which
 * Push needs to find before it can cover one, and Unwind brings back what was covered. The next
 * links chain pushed elements of mixed ids, newest first, while the previous links lead from an
 * element to the one it covers. SetupLoader combines the URL methods with the player to fill in a
 * request.
 */
#include "render/GTraversal.h"

#include <atomic>

#include "base/GReporter.h"
#include "base/Ref.h"
#include "render/GNode.h"
#include "render/GNodeRoles.h"
#include "render/GStackableAttribute.h"
#include "render/SnElement.h"
#include "resources/GFileRef.h"
#include "resources/GResourceManager.h"
#include "scenegraph/SnNode.h"

RT_IMPLEMENT_TYPE(GTraversal, RTRoot)

namespace {

std::atomic<uint64_t> walksStarted {0};

}  // namespace

// The counter is raised before it is read, so the first walk gets 1, and being atomic it gives
// walks begun on different threads different numbers.
GTraversal::GTraversal() : walkNumber(++walksStarted)
{
    InvalidateAppearanceCache();
}

GTraversal::~GTraversal()
{
    // Everything still pushed, whatever its level.
    while (GStackableAttribute* e = topElement) {
        topElement = e->next;
        int id = e->AttrId();
        // Putting the covered element back leaves just the base element in each slot, which the
        // second loop then frees; otherwise that loop would free a pushed element again.
        attributes[id] = e->previous;
        if (e->previous)
            e->previous->Set(*this);
        e->FreeInstance();
    }
    for (int id = 0; id < attributes.getLength(); ++id) {
        if (attributes[id])
            attributes[id]->FreeInstance();
        attributes[id] = nullptr;
    }
}

void GTraversal::InvalidateAppearanceCache()
{
    appearanceApplied = linePropertiesApplied = false;
    lastMaterial = lastMaterialAlpha = lastTexture = lastTextureProperties = lastTextureTransform =
        -1;
    textureCount = textureFlags = 0;
    sameTexture = false;
    cacheMatrix.SetIdentity();
}

int GTraversal::Do(GNode* node)
{
    return node ? node->Do(*this) : -1;
}

void GTraversal::InitializeAttributes()
{
    attributesInitialised = true;
}

void GTraversal::Set(GStackableAttribute* e)
{
    if (!e)
        return;
    int id = e->AttrId();
    e->level = 0;
    e->next = e->previous = nullptr;
    // GetAttribute answers null for id 0, so an element still at 0 takes the next number before it
    // is stored.
    if (id == 0) {
        id = ++GStackableAttribute::attrIdCounter;
        e->SetAttrId(id);
    }
    // New slots are cleared because the test below reads them: a table of 3 given id 5 grows to 6
    // and clears slots 3 to 5.
    if (id >= attributes.getLength()) {
        int old = attributes.getLength();
        attributes.Resize(id + 1);
        for (int i = old; i <= id; ++i)
            attributes[i] = nullptr;
    }
    if (attributes[id])
        e->FreeInstance();
    else
        attributes[id] = e;
}

bool GTraversal::Push(GStackableAttribute* e)
{
    int id = e->AttrId();
    e->next = topElement;
    e->previous = GetAttribute(id);
    e->level = level;
    // A refused element is freed before topElement or the table changes, so the caller must not
    // touch e after false.
    if (!e->previous) {
        e->FreeInstance();
        return false;
    }
    topElement = e;
    attributes[id] = e;
    e->Set(*this);
    return true;
}

void GTraversal::Unwind()
{
    // Elements that outlive the unwind, the last popped first: pushed again below.
    GStackableAttribute* kept = nullptr;
    // Push records level without raising it, so the caller raises it before pushing. With level 2
    // and chained levels 2, 2, 1, two elements are popped and level ends at 1.
    while (topElement && topElement->level >= level) {
        GStackableAttribute* e = topElement;
        topElement = e->next;
        attributes[e->AttrId()] = e->previous;
        if (e->previous)
            e->previous->Set(*this);
        if (e->OutlivesUnwind()) {
            // Kept elements are stacked in reverse: popping C and then B leaves B first, so B goes
            // back before C.
            e->next = kept;
            kept = e;
        } else {
            e->FreeInstance();
        }
    }
    --level;
    // In their old order, at the enclosing level.
    while (GStackableAttribute* e = kept) {
        kept = e->next;
        const int id = e->AttrId();
        e->next = topElement;
        // The link is read afresh from the table, since the element it covered before may have
        // been freed by this same unwind.
        e->previous = attributes[id];
        e->level = level;
        topElement = e;
        attributes[id] = e;
    }
}

GReporter* GTraversal::getReporter() const
{
    return player ? player->GetReporter() : GReporter::current;
}

GResourceManager* GTraversal::getResourceManager() const
{
    return player ? player->GetResourceManager() : nullptr;
}

const char* GTraversal::GetUrl(Poco::Timestamp& stamp)
{
    SnWWWInlineElement* e = SnWWWInlineElement::Current(*this);
    if (auto* scope = e ? RoleOf<GUrlScopeRole>(e->node) : nullptr) {
        // The refresh time is taken before the URL is tested, so stamp may change even when the
        // player's URL is the one answered.
        scope->WalkRefreshTime(stamp);
        if (const char* url = scope->WalkUrl())
            return url;
    }
    // Outside any Inline or scene (an EXTERNPROTO's file names no world): the player's world.
    return player ? player->GetUrl() : nullptr;
}

const char* GTraversal::GetHomeUrl()
{
    SnWWWInlineElement* e = SnWWWInlineElement::Current(*this);
    auto* scope = e ? RoleOf<GUrlScopeRole>(e->node) : nullptr;
    const char* home = scope ? scope->WalkHomeUrl(homeUrl) : nullptr;
    // Outside an Inline or scene with a home URL of its own: the player's world's.
    if ((!home || !*home) && player)
        return player->GetHomeUrl();
    return home;
}

GFile* GTraversal::WorldFile() const
{
    return player ? player->GetWorldFile() : nullptr;
}

int GTraversal::SetupLoader(GFileRef& ref, const GString& urls, const char* kind, GString& result,
                            int flags, Poco::Timestamp stamp, bool useManager)
{
    // The node's own URLs resolve against where the node is; the file it loaded last is the base
    // only of what that file names.
    if (ref.baseUrl.isEmpty()) {
        const char* home = GetHomeUrl();
        ref.baseUrl = home ? home : "";
    }
    Poco::Timestamp t(0);
    const char* base = GetUrl(t);
    // A positive stamp replaces the walk's time even when earlier, and the later of that and the
    // expiry is used. With a walk time of 50 and a stamp of 30, an expiry of 20 gives 30 and an
    // expiry of 90 gives 90.
    if (stamp > Poco::Timestamp(0))
        t = stamp;
    if (ref.expiry >= t)
        t = ref.expiry;
    const Ref<GResourceManager> manager = useManager ? getResourceManager() : nullptr;
    const int state = ref.SetupUrl(ref.baseUrl.getString(), urls.getString(), base ? base : "",
                                   kind, flags | loadFlags, player, ref.urlIndex, t, getReporter(),
                                   WorldFile(), result, manager);
    return state;
}
