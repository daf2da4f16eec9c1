/*
 * Keeps audio clips running on the world clock and relays their changes to the Sound nodes that
 * own them. Loading enters through either Do, passes through Load and ends in the hooks of
 * UrlLoad, which move fileRef.state and tell the owners. Time events go through times into
 * startTime and stopTime, from which OnTimeChange derives isActive. A changed url puts
 * fileRef.state back to kFileSetUp, so a later Do that allows loading begins again.
 */
#include "media/SnAudioClip.h"

#include <algorithm>

#include <Poco/Timestamp.h>

#include "base/Ref.h"
#include "media/SnSoundNode.h"
#include "player/GLoadInlinesTraversal.h"
#include "render/GTraversal.h"
#include "render/GglRenderTraversal.h"
#include "render/IBrowserContext.h"
#include "resources/GFile.h"
#include "resources/GResourceManager.h"
#include "resources/GUrlLoad.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT_ABSTRACT(SnAudioNode, SnNodeMetadata)
SN_NODE_IMPLEMENT(SnAudioClip, SnAudioNode)

SnAudioNode::SnAudioNode()
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    addMetadataField(registration);
}

// Owners are walked from the last to the first, so an owner that detaches itself during the call
// moves none of the indexes still to come.
template <class Call> int SnAudioNode::notifySounds(Call call)
{
    Ref<SnNode> alive = this;  // a Sound node may let go of the clip while it hears of it
    int result = 0;
    for (int i = getNumOwners() - 1; i >= 0; --i) {
        // A call may drop several owners at once. If five shrink to two during the call at index
        // 4, indexes 3 and 2 are passed over and the walk goes on at 1.
        if (i >= getNumOwners())
            continue;
        SnNode* owner = getOwner(i);
        if (owner && owner->IsA(SnSoundNode::info))
            result = call(static_cast<SnSoundNode*>(owner));
    }
    return result;
}

int SnAudioNode::NotifyOnAudioClipLoaded()
{
    return notifySounds([this](SnSoundNode* s) { return s->OnAudioClipLoaded(this); });
}

int SnAudioNode::NotifyOnAudioClipUnload()
{
    return notifySounds([this](SnSoundNode* s) { return s->OnAudioClipUnload(this); });
}

int SnAudioNode::NotifyOnAudioClipPitchChanged()
{
    return notifySounds([this](SnSoundNode* s) { return s->OnAudioClipPitchChanged(this); });
}

int SnAudioClip::NotifyOnAudioClipLoopChanged()
{
    return notifySounds([this](SnSoundNode* s) { return s->OnAudioClipLoopChanged(this); });
}

SnAudioClip::SnAudioClip() : pitch(1), duration(0)
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    registration.field("description", description, SnFieldKindExposedField);
    registration.field("loop", loop, SnFieldKindExposedField);
    registration.field("pitch", pitch, SnFieldKindExposedField);
    registration.field("startTime", startTime, SnFieldKindExposedField,
                       SN_FIELD_HANDLER(SnAudioClip::set_startTime));
    registration.field("stopTime", stopTime, SnFieldKindExposedField,
                       SN_FIELD_HANDLER(SnAudioClip::set_stopTime));
    registration.field("url", url, SnFieldKindExposedField);
    registration.field("duration", duration, SnFieldKindEventOut);
    registration.field("isActive", isActive, SnFieldKindEventOut);
    addMetadataField(registration);
}

namespace {

// Load levels of a traversal: the fourth governs audio clips; loads start from level 2.
constexpr int kSoundLoadLevel = 3;
constexpr int kClipLoadsFrom = 2;

}  // namespace

SnAudioClip::~SnAudioClip()
{
    fileRef.Release(true);
    fileRef.ReleaseResoureManager(true);
}

void SnAudioClip::RefreshState()
{
    fileRef.GetState();
}

int SnAudioClip::Do(GglRenderTraversal& t)
{
    if (t.player && !(getFlags() & registered))
        t.player->RegisterNode(this);
    if (fileRef.state != kFileProcessed && t.loadModes[kSoundLoadLevel] >= kClipLoadsFrom)
        Load(t);
    return fileRef.state == kFileProcessed;
}

int SnAudioClip::Do(GTraversal& t)
{
    if (t.IsA(GLoadInlinesTraversal::info)) {
        if (fileRef.baseUrl.isEmpty())
            if (const char* home = t.GetHomeUrl())
                fileRef.baseUrl = home;
        if (fileRef.state != kFileProcessed && t.loadModes[kSoundLoadLevel] >= kClipLoadsFrom)
            Load(t);
        return 0;
    }
    if (t.IsA(GUnloadTraversal::info))
        return 1;
    return SnAudioNode::Do(t);
}

void SnAudioClip::GiveUp()
{
    // With a duration of -1, OnTimeChange takes the length as unknown: a clip without a stop time
    // after its start then stays on from its start time.
    NotifyOnAudioClipUnload();
    duration.setValue(-1);
}

// The clip's road: without a sound device nothing is requested; a loaded file goes to the Sound
// nodes, which play it.
class SnAudioClip::UrlLoad final : public GUrlLoad {
public:
    UrlLoad(SnAudioClip& clip, GTraversal& t)
        : GUrlLoad(clip.fileRef, clip.url.getNum(), t.requestsStarted, t.getReporter()), clip(clip),
          t(t)
    {
        kind = "AudioClip";
    }

private:
    void NoUrl() override
    {
        GUrlLoad::NoUrl();
        clip.GiveUp();
    }
    int SetUp() override
    {
        // A player without a sound device ends the request here, before the URL is looked at. A
        // traversal with no player at all goes on to the set-up.
        if (t.player && !t.player->GetSoundDevice()) {
            ref.Release(true);
            ref.state = kFileNothing;
            Finish(0);
            return kFileNothing;
        }
        const GString entry = index < urlCount ? clip.url[index] : GString();
        GResourceManager* manager = t.getResourceManager();
        GString resolved;
        int state = t.SetupLoader(ref, entry, "AudioClip", resolved, 0, Poco::Timestamp(0),
                                  manager != nullptr);
        if ((state == kFileSetUp || state > kFileLocal) && manager)
            state = manager->Add(&ref, 0);
        return state;
    }
    int UseFile() override
    {
        ref.Release(true);
        // The state changes before the owners are told, so a handler that asks getLoadState
        // already sees the clip as loaded.
        ref.state = kFileProcessed;
        clip.NotifyOnAudioClipLoaded();
        return kFileProcessed;
    }
    void GaveUp(bool, int) override { clip.GiveUp(); }

    SnAudioClip& clip;
    GTraversal& t;
};

int SnAudioClip::Load(GTraversal& t)
{
    return UrlLoad(*this, t).Run();
}

bool SnAudioClip::computeCopyOnInstance(SnCopyContext& ctx)
{
    setFlags(copyOnInstance);
    return SnAudioNode::computeCopyOnInstance(ctx);
}

int SnAudioClip::OnFieldChanged(SnField* field)
{
    if (field == &pitch)
        return NotifyOnAudioClipPitchChanged();
    if (field == &loop)
        return NotifyOnAudioClipLoopChanged();
    if (field == &url) {
        // Going back to entry 0 with a fresh state makes a later Do load the new list. An empty
        // list has nothing to load, so the owners hear of it here.
        fileRef.Release(true);
        fileRef.urlIndex = 0;
        fileRef.state = kFileSetUp;
        if (url.getNum() == 0) {
            NotifyOnAudioClipUnload();
            duration.setValue(-1);
        }
    }
    setRedraw();
    return SnAudioNode::OnFieldChanged(field);
}

// Derives isActive from the time fields. With start 10, duration 4 and no loop, a stop at 12 ends
// the clip at 12 and a stop at 20 ends it at 14; with loop the stop at 20 holds. Without a later
// stop, an inactive clip may start up to 14, while an active one stays on past it.
int SnAudioClip::OnTimeChange(double now)
{
    const double start = startTime.getValue(), stop = stopTime.getValue();
    const double d = duration.getValue();
    const bool active = isActive.getValue();
    bool on = active;
    if (now < start) {
        on = false;
    } else if (stop > start) {
        const double end = loop.getValue() ? stop : std::min(stop, start + d);
        on = now < end;
    } else if (loop.getValue() || d < 0) {
        on = true;
    } else if (!active && now <= start + d) {
        on = true;  // an active clip is ended by its Sound node when playback finishes
    }
    if (on != active)
        isActive.setValue(on);
    return on ? 1 : 0;
}

void SnAudioClip::set_startTime(SnField* value)
{
    if (!value || value->getFieldType() != SnSFTimeClass)
        return;
    if (!isActive.getValue()) {
        RefreshState();
        // An inactive clip whose file is still to be requested has no known length, so the owners
        // drop it and duration becomes -1 before the new start is set.
        if (fileRef.state == kFileSetUp) {
            NotifyOnAudioClipUnload();
            duration.setValue(-1);
        }
    }
    times.start(*this, startTime, isActive.getValue(), static_cast<SnSFTime*>(value)->getValue());
}

// The false makes an active clip ignore a stop equal to its start: with start 10, a stop of 10 is
// refused and 10.5 is taken.
void SnAudioClip::set_stopTime(SnField* value)
{
    if (value && value->getFieldType() == SnSFTimeClass)
        times.stop(*this, startTime, stopTime, isActive.getValue(),
                   static_cast<SnSFTime*>(value)->getValue(), false);
}
