/*
 * Keeps a sound emitter in step with the scene, so that a source clip is heard from the place
 * where its node is drawn. A render pass loads the clip, then runs a small state machine that
 * opens the emitter, starts or stops it and sends its placement; the world clock tick follows a
 * playing clip between passes. emitterState, emitter and needsUpdate are the shared state: Term
 * drops the emitter and returns to emitterNone, from which the next render pass can set it up
 * again. The derived nodes add location, distances, velocity and cones by overriding the set-up
 * and update steps.
 */
#include "media/SnSoundNode.h"

#include <cmath>
#include <strings.h>

#include "base/Ref.h"
#include "base/math/Matrix.h"
#include "media/SnAudioClip.h"
#include "player/GLoadInlinesTraversal.h"
#include "player/ISoundDevice.h"
#include "render/GGeometryTraversal.h"
#include "render/GMatrixStack.h"
#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "render/GglRenderTraversal.h"
#include "render/IBrowserContext.h"
#include "resources/GFile.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnMetadata.h"

SN_NODE_IMPLEMENT_ABSTRACT(SnSoundNode, SnChildNode)
SN_NODE_IMPLEMENT(SnSound, SnSoundNode)
SN_NODE_IMPLEMENT(SnSound2, SnSound)

namespace {

// Passes of the render step that a state change may take: set-up, start, stop.
constexpr int kMaxRenderSteps = 4;

Point3<float> transformPoint(const Matrix& m, const Point3<float>& p)
{
    // Row vectors: p' = p * M.
    return Point3<float>(p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
                         p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
                         p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]);
}

// Leaves out the translation row, so a direction or velocity turns with the node but does not
// shift with it. Any scale in the matrix stays in the result, which is why directions are
// normalised afterwards.
Point3<float> rotateVector(const Matrix& m, const Point3<float>& v)
{
    return Point3<float>(v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
                         v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
                         v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]);
}

// A zero vector comes back unchanged, which avoids a division by zero.
Point3<float> normalised(const Point3<float>& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0 ? Point3<float>(v.x / length, v.y / length, v.z / length) : v;
}

// A clip's reference held for the length of a pass.
class ClipHold {
public:
    explicit ClipHold(SnAudioClip* clip) : hold(clip) { }

private:
    // Holding a reference keeps the clip alive while its own load and the render step run, even if
    // a field change in between drops it from source. With a null clip there is nothing to hold.
    Ref<SnNode> hold;
};

}  // namespace

SnSoundNode::SnSoundNode() : intensity(1), spatialize(true)
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    registration.field("intensity", intensity, SnFieldKindExposedField);
    registration.field("priority", priority, SnFieldKindExposedField);
    registration.field("source", source, SnFieldKindExposedField);
    registration.field("spatialize", spatialize, SnFieldKindExposedField);
    registerTail(registration);
}

// Derived constructors call this after their own fields, so set_unload and the metadata field
// close the list of each node type.
void SnSoundNode::registerTail(SnFieldRegistration& registration)
{
    registration.eventIn("set_unload", SN_FIELD_HANDLER(SnSoundNode::set_unload), &SnSFBool::info,
                         SnSFBoolClass);
    addMetadataField(registration);
}

// An audio node given as a plain child becomes the source, replacing any earlier one; other
// children go to the base class.
int SnSoundNode::addChild(SnNode* child)
{
    if (child && child->IsA(SnAudioNode::info)) {
        source.set(child, true);
        return 1;
    }
    return SnChildNode::addChild(child);
}

// The flag is set unconditionally because a node holds one emitter, one state and one last scale,
// which cannot serve two placements at once.
bool SnSoundNode::computeCopyOnInstance(SnCopyContext& ctx)
{
    setFlags(copyOnInstance);
    return SnChildNode::computeCopyOnInstance(ctx);
}

SnSoundNode::~SnSoundNode()
{
    SnSoundNode::Term();
}

// May be called repeatedly: without an emitter it only resets the state. The member is cleared
// before the emitter is called, so anything that reenters the node meanwhile finds none. Release
// gives back the reference taken in Initialize. Clearing rendered makes OnTimeChange wait for
// another render pass.
void SnSoundNode::Term()
{
    if (emitter) {
        ISoundEmitter* e = emitter;
        emitter = nullptr;
        if (emitterState == emitterPlaying)
            e->Stop();
        e->Close();
        e->Release();
    }
    emitterState = emitterNone;
    rendered = false;
}

void SnSoundNode::stopEmitter()
{
    if (emitter)
        emitter->Stop();
    emitterState = emitterStopped;
}

// Silences the node but keeps the emitter open. The state is then emitterStopped, so a later
// render pass can start it again at the position the clock gives, without a new set-up.
void SnSoundNode::SetUnused()
{
    if (emitterState == emitterPlaying)
        stopEmitter();
    rendered = false;
}

void SnSoundNode::set_pause(bool pause)
{
    if (sourceClip() && rendered && emitterState == emitterPlaying) {
        if (!pause && emitter)
            emitter->Stop();
        emitterState = emitterStopped;
    }
}

SnNode* SnSoundNode::sourceNode()
{
    return source.getValue() ? source.getValue()->Eval(true) : nullptr;
}

// Null also when the source is some other kind of node, so callers must handle a source that is
// present but is not a clip.
SnAudioClip* SnSoundNode::sourceClip()
{
    SnNode* node = sourceNode();
    return node && node->IsA(SnAudioClip::info) ? static_cast<SnAudioClip*>(node) : nullptr;
}

// Without a matrix stack the node is placed by the identity matrix, so local coordinates count as
// world coordinates. The static keeps the returned reference valid.
const Matrix& SnSoundNode::currentMatrix(GGeometryTraversal& t)
{
    static const Matrix identity = Matrix::Identity();
    GMatrixStack* m = GMatrixStack::Current(t);
    return m ? m->transformation : identity;
}

// ---- Walks ----

int SnSoundNode::Do(GTraversal& t)
{
    // An unload walk ends here: the emitter goes, and the source is not visited.
    if (t.IsA(GUnloadTraversal::info)) {
        Term();
        return 1;
    }
    SnNode* node = sourceNode();
    return node ? t.Do(node) : 0;
}

int SnSoundNode::Do(GPathTraversal& t)
{
    SnNode* node = sourceNode();
    if (!node)
        return 0;
    // The path element lives on this stack frame, so the previous head must be put back before
    // returning, or the traversal would keep a dangling pointer.
    GPathElement here(this, t.currentPath);
    t.currentPath = &here;
    const int result = t.Do(node);
    t.currentPath = here.next;
    return result;
}

// ---- Render pass and tick ----

int SnSoundNode::Do(GglRenderTraversal& t)
{
    MarkRendered(getTime());
    if (t.player && !(getFlags() & registered))
        t.player->Register(this);
    SnNode* node = sourceNode();
    if (!node) {
        // A node without a source stays out of the state machine until Term resets the state,
        // which a change of source does through OnFieldChanged.
        emitterState = emitterUnavailable;
        return 0;
    }
    SnAudioClip* clip = node->IsA(SnAudioClip::info) ? static_cast<SnAudioClip*>(node) : nullptr;
    ClipHold hold(clip);
    bool ready = false;
    if (clip) {
        // While reentry is above zero, OnChildChanged does not tick the clip. Loading changes the
        // clip's fields, and those notifications would otherwise run its clock again in the middle
        // of this pass.
        ++reentry;
        ready = clip->Do(t) > 0;
        --reentry;
    }
    return renderStep(t, clip, ready);
}

// Runs the state machine for one pass. "continue" hands a new state to the next step at once,
// while "break" leaves it for a later pass. The answer is 1 when the emitter was set up or was
// found playing and stays in use; a start from the stopped state still answers 0.
int SnSoundNode::renderStep(GglRenderTraversal& t, SnAudioClip* clip, bool ready)
{
    const double now = getTime();
    ++reentry;
    int answer = 0;
    // If the emitter dies while playing, for example, step one calls Term and step two, in
    // emitterNone, opens a new one when the clip is ready. Playback then starts in the following
    // pass, from emitterStopped. The limit keeps states that undo each other from looping forever.
    for (int step = 0; step < kMaxRenderSteps; ++step) {
        const int state = emitterState;
        if (state == emitterStopped) {
            if (clip && emitter && !emitter->IsAlive()) {
                Term();
                continue;
            }
            if (emitter)
                ++emitter->useCount;
            if (!clip) {
                UpdateEmitter(t, nullptr);
                break;
            }
            // The clip decides from the clock whether it is active; if it is not, the emitter is
            // stopped again.
            if (clip->OnTimeChange(now) && emitter) {
                const double start = clip->startTime.getValue();
                const double length = clip->duration.getValue();
                // Joins the sound where the clock says it should be by now. With a start at 100, a
                // length of 3 and now at 107, the position is fmod(7, 3) = 1 second. An unknown
                // length of 0 starts at the beginning and avoids fmod by zero.
                const double position = length > 0 ? std::fmod(now - start, length) : 0;
                const double stop = clip->stopTime.getValue();
                // A stop time counts only when it is later than the start: start 100 and stop 104
                // give a range end of 4, while stop 0 gives 0.
                emitter->SetPlayRange(0, float(stop > start ? stop - start : 0));
                emitterState = emitterPlaying;
                // Placement goes out before Play, so the first samples are already heard from the
                // right spot.
                UpdateEmitter(t, clip);
                emitter->Play(clip->loop.getValue(), position);
            } else {
                stopEmitter();
            }
            break;
        }
        if (state == emitterPlaying) {
            if (emitter)
                ++emitter->useCount;
            answer = 1;
            if (!clip) {
                UpdateEmitter(t, nullptr);
                break;
            }
            if (!emitter || !emitter->IsAlive()) {
                Term();
                answer = 0;
                continue;
            }
            // The clip went inactive since the last pass. The next step handles emitterStopped and
            // asks the clip again, so a clip restarted at the same time can resume within this
            // pass.
            if (!clip->isActive.getValue()) {
                stopEmitter();
                answer = 0;
                continue;
            }
            advancePlaying(clip, now);
            if (emitterState > emitterUnavailable)
                UpdateEmitter(t, clip);
            break;
        }
        // Set-up needs a loaded clip. A source that is not a clip, a failed set-up or a clip that
        // will not load ends in emitterUnavailable, except that emitterReserved is kept.
        if (state == emitterNone || state == emitterReserved || state == 5) {
            if (ready && clip) {
                if (Initialize(t, clip)) {
                    answer = 1;
                    break;
                }
            } else if (clip && !ready && !clipNeverLoads(t, clip)) {
                break;  // a clip still loading leaves the state alone
            }
            if (emitterState != emitterReserved)
                emitterState = emitterUnavailable;
            break;
        }
        break;  // unavailable (2) and unknown states answer at once
    }
    --reentry;
    return answer;
}

bool SnSoundNode::clipNeverLoads(GglRenderTraversal& t, SnAudioClip* clip)
{
    // Without a sound device a clip is never requested, and a given-up one is not tried again;
    // waiting in state 0 for either would ask for a frame on every tick of a world at rest.
    return !(t.player && t.player->GetSoundDevice()) || clip->getLoadState() == kFileGivenUp;
}

// Playback ends in two ways: the clip's clock says it is over, or the emitter reports that it has
// run out. In the second case the clip is told through isActive, since its own clock still counted
// it as active.
void SnSoundNode::advancePlaying(SnAudioClip* clip, double now)
{
    if (!clip->OnTimeChange(now)) {
        stopEmitter();
        return;
    }
    int playing = 0, second = 0, fourth = 0, fifth = 0;
    double length = 0;
    if (emitter && emitter->GetStatus(playing, second, length, fourth, fifth) && playing == 0) {
        emitterState = emitterStopped;
        clip->isActive.setValue(false);
    }
}

// Does no placement, as there is no traversal to take a matrix from. Where set-up or a new emitter
// is needed it asks for a redraw and leaves the work to the render pass. Answers 1 only while the
// sound is playing.
int SnSoundNode::OnTimeChange(double now)
{
    SnNode* node = sourceNode();
    if (!node) {
        emitterState = emitterUnavailable;
        return 0;
    }
    if (!rendered) {
        if (emitterState == emitterNone)
            setRedraw();
        return 0;
    }
    SnAudioClip* clip = node->IsA(SnAudioClip::info) ? static_cast<SnAudioClip*>(node) : nullptr;
    switch (emitterState) {
    case emitterUnavailable:
        return 0;
    case emitterNone:
        setRedraw();
        return 0;
    case emitterPlaying:
        if (!clip)
            break;
        ++reentry;
        if (!clip->isActive.getValue()) {
            stopEmitter();
        } else if (!emitter || !emitter->IsAlive()) {
            // Term also clears rendered, so later ticks do nothing but request redraws until a
            // render pass has reached the node again.
            Term();
            setRedraw();
        } else {
            advancePlaying(clip, now);
        }
        --reentry;
        break;
    default:
        break;
    }
    return emitterState == emitterPlaying ? 1 : 0;
}

// ---- Set-up and placement ----

bool SnSoundNode::Initialize(GGeometryTraversal& t, SnAudioNode* node)
{
    ISoundDevice* device = t.player ? t.player->GetSoundDevice() : nullptr;
    if (!device) {
        emitterState = emitterUnavailable;
        return false;
    }
    auto* clip = node && node->IsA(SnAudioClip::info) ? static_cast<SnAudioClip*>(node) : nullptr;
    GFileRef* file = clip ? &clip->getFileRef() : nullptr;
    // An emitter left from an earlier attempt is closed and reopened, with no second AddRef, so
    // Term's single Release stays balanced.
    if (emitter) {
        emitter->Close();
    } else if ((emitter = device->CreateEmitter(file ? file->format : kFormatNone)) != nullptr) {
        emitter->AddRef();
    }
    if (!emitter)
        return emitterState > emitterUnavailable;
    const GString local = file ? file->localFile : GString();
    if (emitter->Open(device, local.c_str(), spatialize.getValue())) {
        if (emitter->status > ISoundEmitter::kStatusError && file) {
            // The device could not use the file: a bad cached copy goes, and the clip's load
            // counts as failed.
            if (emitter->status == ISoundEmitter::kStatusBadCache1 ||
                emitter->status == ISoundEmitter::kStatusBadCache2)
                GFile::DeleteCachedLocalFile(file->localClass, local.c_str());
            file->Release(true);
            file->state = kFileUnusable;
        }
        ++emitter->useCount;
        // A newly opened emitter has none of the node's settings, so the update below must send
        // them all, not just the position.
        needsUpdate = true;
        UpdateEmitter(t, node);
        int playing = 0, second = 0, fourth = 0, fifth = 0;
        double length = 0;
        // The length found by the device replaces the clip's duration, which renderStep later uses
        // to work out the start position. Emitters of the excluded kind leave the field as it is.
        if (emitter->GetStatus(playing, second, length, fourth, fifth) &&
            emitter->kind != ISoundEmitter::kKindKeepsDuration && clip)
            clip->duration.setValue(length);
        emitterState = emitterStopped;
        device->changed = true;
        device->Commit();
        OnTimeChange(getTime());
        emitter->GetStatus(playing, second, length, fourth, fifth);
    }
    return emitterState > emitterUnavailable;
}

// Position, direction, pitch and priority are sent on each call; intensity goes out only when
// needsUpdate is set. Answers -1 without an emitter.
int SnSoundNode::UpdateEmitter(GGeometryTraversal& t, SnAudioNode* clip)
{
    if (!emitter)
        return -1;
    const Matrix& m = currentMatrix(t);
    Point3<float> position, direction;
    GetLocation(position, direction);
    emitter->SetPosition(transformPoint(m, position));
    emitter->SetDirection(normalised(rotateVector(m, direction)));
    emitter->SetPitch(float(clip ? clip->GetPitch() : 1.0));
    emitter->priority = priority.getValue();
    if (needsUpdate) {
        emitter->SetIntensity(intensity.getValue());
        needsUpdate = false;
        lastScale = m.ScaleFactor();
    }
    return 1;
}

int SnSoundNode::OnAudioClipPitchChanged(SnAudioNode* clip)
{
    if (emitter)
        emitter->SetPitch(float(clip ? clip->GetPitch() : 1.0));
    return 1;
}

int SnSoundNode::OnAudioClipLoopChanged(SnAudioClip* clip)
{
    if (emitter)
        emitter->SetLoop(clip && clip->loop.getValue());
    return 1;
}

// Samples are taken only between set-up and Term, in the stopped or playing state; otherwise the
// answer is -1 and the sample is dropped.
int SnSoundNode::OnAudioWriteSample(SnAudioNode*, AudioStreamSample* sample)
{
    if (!emitter || !sample || (emitterState != emitterStopped && emitterState != emitterPlaying))
        return -1;
    emitter->WriteSample(sample->data, sample->size);
    return 1;
}

int SnSoundNode::OnFieldChanged(SnField* field)
{
    setRedraw();
    // Both values are fixed when the emitter is created and opened, so a change needs a new
    // emitter rather than an update.
    if (field == &source || field == &spatialize)
        Term();
    return SnChildNode::OnFieldChanged(field);
}

int SnSoundNode::OnChildChanged(SnNode* child)
{
    // Only changes from outside a pass tick the clip, so a new start or stop time takes effect
    // without waiting for the next clock tick. The counter is raised around the call because the
    // tick may itself change fields of the clip and come back here.
    if (reentry == 0) {
        SnNode* node = source.getValue() ? source.getValue()->Eval(true) : nullptr;
        if (node && node->IsA(SnAudioClip::info)) {
            ++reentry;
            node->OnTimeChange(getTime());
            --reentry;
        }
    }
    return SnChildNode::OnChildChanged(child);
}

void SnSoundNode::GetLocation(Point3<float>& position, Point3<float>& direction)
{
    position = Point3<float>(0, 0, 0);
    direction = Point3<float>(0, 0, 1);
}

// The open emitter still belongs to the earlier file. Term returns the state to emitterNone, and
// the redraw brings the pass that opens the new one.
int SnSoundNode::OnAudioClipLoaded(SnAudioNode*)
{
    if (emitterState == emitterPlaying)
        stopEmitter();
    Term();
    setRedraw();
    return 1;
}

int SnSoundNode::OnAudioClipUnload(SnAudioNode*)
{
    if (emitterState == emitterPlaying)
        stopEmitter();
    Term();
    setRedraw();
    return 1;
}

void SnSoundNode::set_unload(SnField* value)
{
    if (value && value->getFieldType() == SnSFBoolClass &&
        static_cast<SnSFBool*>(value)->getValue())
        Term();
}

SnSound::SnSound() : direction(0, 0, 1), maxBack(10), maxFront(10), minBack(1), minFront(1)
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    registerSoundFields(registration);
    registerTail(registration);
}

void SnSound::registerSoundFields(SnFieldRegistration& registration)
{
    registration.field("direction", direction, SnFieldKindExposedField);
    registration.field("intensity", intensity, SnFieldKindExposedField);
    registration.field("location", location, SnFieldKindExposedField);
    registration.field("maxBack", maxBack, SnFieldKindExposedField);
    registration.field("maxFront", maxFront, SnFieldKindExposedField);
    registration.field("minBack", minBack, SnFieldKindExposedField);
    registration.field("minFront", minFront, SnFieldKindExposedField);
    registration.field("priority", priority, SnFieldKindExposedField);
    registration.field("source", source, SnFieldKindExposedField);
    // Unlike in SnSoundNode, spatialize is registered here as a plain field, not an exposed one.
    registration.field("spatialize", spatialize, SnFieldKindField);
}

int SnSound::OnFieldChanged(SnField* field)
{
    // Set for any field, so the next update sends distances and intensity again.
    needsUpdate = true;
    return SnSoundNode::OnFieldChanged(field);
}

void SnSound::GetLocation(Point3<float>& position, Point3<float>& dir)
{
    position = location.getValue();
    dir = direction.getValue();
}

// The box is a cube around location with maxFront as half its side; maxBack and direction play no
// part. A location of (1, 0, 0) and a maxFront of 10 give x from -9 to 11.
bool SnSound::getBBoxEx(BBox3<float>& box) const
{
    const Point3<float>& centre = location.getValue();
    const float r = maxFront.getValue();
    box = BBox3<float>(Point3<float>(centre.x - r, centre.y - r, centre.z - r),
                       Point3<float>(centre.x + r, centre.y + r, centre.z + r));
    return !box.IsEmpty();
}

// The caller must have checked that emitter is not null. The world position is handed back so that
// SnSound2 can derive a velocity from it.
void SnSound::placeEmitter(GGeometryTraversal& t, SnAudioNode* clip, Point3<float>& position)
{
    const Matrix& m = currentMatrix(t);
    const float scale = m.ScaleFactor();
    position = transformPoint(m, location.getValue());
    emitter->SetPosition(position);
    emitter->SetDirection(normalised(rotateVector(m, direction.getValue())));
    emitter->SetPitch(float(clip ? clip->GetPitch() : 1.0));
    emitter->priority = priority.getValue();
    // Distances are in local units, so a change of scale makes them stale even when no field
    // changed. At scale 2, a minFront of 1 and a maxFront of 10 are sent as 2 and 20.
    if (needsUpdate || scale != lastScale) {
        emitter->SetDistances(minBack.getValue() * scale, minFront.getValue() * scale,
                              maxBack.getValue() * scale, maxFront.getValue() * scale,
                              intensity.getValue());
        needsUpdate = false;
        lastScale = scale;
    }
}

int SnSound::UpdateEmitter(GGeometryTraversal& t, SnAudioNode* clip)
{
    if (!emitter)
        return -1;
    Point3<float> position;
    placeEmitter(t, clip, position);
    return 1;
}

bool SnSound2::Initialize(GGeometryTraversal& t, SnAudioNode* clip)
{
    const bool answer = SnSound::Initialize(t, clip);
    if (emitter) {
        const char* model = distanceModel.getValue().c_str();
        emitter->distanceModel = strcasecmp(model, "DIRECTSOUND3D") == 0 ? 1
            : strcasecmp(model, "DEFAULT") == 0                          ? 0
                                                                         : 2;
        // The base set-up has already sent an update and cleared the flag, before the distance
        // model was known. Setting it again makes the next update repeat distances and cone under
        // the chosen model.
        needsUpdate = true;
    }
    return answer;
}

int SnSound2::UpdateEmitter(GGeometryTraversal& t, SnAudioNode* clip)
{
    if (!emitter)
        return -1;
    // Must be read before placeEmitter, which clears needsUpdate and stores the new scale;
    // afterwards the cone settings would never seem due.
    const bool distancesDue = needsUpdate || currentMatrix(t).ScaleFactor() != lastScale;
    Point3<float> position;
    placeEmitter(t, clip, position);
    Point3<float> speed = rotateVector(currentMatrix(t), velocity.getValue());
    const double now = getTime();
    if (updateVelocity.getValue()) {
        // Speed is the distance moved since the last update divided by the time: 3 units along x
        // in 0.5 seconds give 6. A negative last time counts as no earlier sample, and an
        // unchanged clock would divide by zero; in both cases the velocity field, turned by the
        // matrix, is used.
        if (now > lastVelocityTime && lastVelocityTime >= 0) {
            const float dt = float(now - lastVelocityTime);
            speed = Point3<float>((position.x - lastPosition.x) / dt,
                                  (position.y - lastPosition.y) / dt,
                                  (position.z - lastPosition.z) / dt);
        }
        lastVelocityTime = now;
        lastPosition = position;
    }
    emitter->SetVelocity(speed);
    if (distancesDue) {
        emitter->SetCone(insideConeAngle.getValue(), outsideConeAngle.getValue());
        emitter->SetOutsideVolume(outsideVolume.getValue());
    }
    return 1;
}

// Both cone angles start at two pi radians, a full circle.
SnSound2::SnSound2()
    : updateVelocity(true), insideConeAngle(6.2831855f), outsideConeAngle(6.2831855f),
      muteAtMaxDistance(true)
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    registerSoundFields(registration);
    registration.field("updateVelocity", updateVelocity, SnFieldKindExposedField);
    registration.field("velocity", velocity, SnFieldKindExposedField);
    registration.field("insideConeAngle", insideConeAngle, SnFieldKindExposedField);
    registration.field("outsideConeAngle", outsideConeAngle, SnFieldKindExposedField);
    registration.field("outsideVolume", outsideVolume, SnFieldKindExposedField);
    registration.field("parameter", parameter, SnFieldKindExposedField);
    registration.field("muteAtMaxDistance", muteAtMaxDistance, SnFieldKindExposedField);
    registration.field("distanceModel", distanceModel, SnFieldKindExposedField);
    registration.field("soundFx", soundFx, SnFieldKindExposedField);
    registerTail(registration);
}
