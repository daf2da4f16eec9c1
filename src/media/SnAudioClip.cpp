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
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT_ABSTRACT(SnAudioNode, SnNodeMetadata)
SN_NODE_IMPLEMENT(SnAudioClip, SnAudioNode)

SnAudioNode::SnAudioNode()
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    addMetadataField(registration);
}

template <class Call> int SnAudioNode::notifySounds(Call call)
{
    Ref<SnNode> alive = this;  // a Sound node may let go of the clip while it hears of it
    int result = 0;
    for (int i = getNumOwners() - 1; i >= 0; --i) {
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
constexpr int kMaxClipLoadSteps = 64;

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
        if (fileRef.homeUrl.isEmpty())
            if (const char* home = t.GetHomeUrl())
                fileRef.homeUrl = home;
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
    NotifyOnAudioClipUnload();
    duration.setValue(-1);
}

int SnAudioClip::Load(GTraversal& t)
{
    RefreshState();
    for (int step = 0; step < kMaxClipLoadSteps; ++step) {
        switch (fileRef.state) {
        case kFileSetUp: {
            if (url.getNum() == 0) {
                fileRef.Release(true);
                fileRef.state = kFileNothing;
                GiveUp();
                return 0;
            }
            // Without a sound device there is nothing to play the file: it is not requested.
            if (t.player && !t.player->GetSoundDevice()) {
                fileRef.Release(true);
                fileRef.state = kFileNothing;
                return 0;
            }
            const GString entry =
                fileRef.urlIndex < url.getNum() ? url[fileRef.urlIndex] : GString();
            GResourceManager* manager = t.getResourceManager();
            GString resolved;
            int state = t.SetupLoader(fileRef, entry, "AudioClip", resolved, 0, Poco::Timestamp(0),
                                      manager != nullptr);
            if ((state == kFileSetUp || state > kFileLocal) && manager)
                state = manager->Add(&fileRef, 0);
            if (state == kFileSetUp)
                return 0;
            fileRef.state = state;
            break;
        }
        case kFileFailed:
        case kFileUnusable:
            if (fileRef.NextUrl(url.getNum()))
                break;
            [[fallthrough]];
        case kFileCancelled:
            fileRef.Release(true);
            fileRef.state = kFileGivenUp;
            GiveUp();
            return 0;
        case kFileQueued:
        case kFileLoading:
        case kFilePending:
            ++t.requestsStarted;
            return 0;
        case kFileLocal:
            fileRef.Release(true);
            fileRef.state = kFileProcessed;
            NotifyOnAudioClipLoaded();
            return 1;
        case kFileProcessed:
            return 1;
        default:
            return 0;
        }
    }
    return 0;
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
        if (fileRef.state == kFileSetUp) {
            NotifyOnAudioClipUnload();
            duration.setValue(-1);
        }
    }
    times.start(*this, startTime, isActive.getValue(), static_cast<SnSFTime*>(value)->getValue());
}

void SnAudioClip::set_stopTime(SnField* value)
{
    if (value && value->getFieldType() == SnSFTimeClass)
        times.stop(*this, startTime, stopTime, isActive.getValue(),
                   static_cast<SnSFTime*>(value)->getValue(), false);
}
