#pragma once
// The spatial sound nodes: SnSoundNode (abstract), SnSound (the VRML97 Sound node) and SnSound2
// (with velocity, cones, a distance model and effects). A Sound node places its source (an
// AudioClip or a MovieTexture) in the world through an emitter of the player's sound device.
// This platform has no sound device, so no emitter is ever made: the nodes keep their fields,
// their source, their box and their emitter state, and walk the states a missing device leads to.

#include "base/math/BBox3.h"
#include "base/math/Point3.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnNodeMetadata.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFString.h"
#include "scenegraph/SnSFVec.h"

class GGeometryTraversal;
class GPathTraversal;
class GTraversal;
class GglRenderTraversal;
class ISoundEmitter;
class Matrix;
class SnAudioClip;
class SnAudioNode;
class SnFieldRegistration;
struct AudioStreamSample;

class SnSoundNode : public SnChildNode {
    SN_NODE_DECLARE_ABSTRACT(SnSoundNode);

public:
    enum EmitterState {
        emitterNone = 0,
        emitterReserved = 1,
        emitterUnavailable = 2,
        emitterStopped = 3,
        emitterPlaying = 4
    };

    SnSoundNode();
    ~SnSoundNode() override;

    using SnChildNode::Do;
    // Other walks pass on to the source, so that prefetch and registration reach the clip or
    // movie texture; an unload walk drops the emitter. Answer the source's answer, 0 without.
    int Do(GTraversal& t) override;
    int Do(GPathTraversal& t) override;
    // Places the emitter and keeps it in step with the source's clock; sets it up when the
    // source is ready. Answers 1 while the emitter plays.
    int Do(GglRenderTraversal& t) override;
    // The tick of the scene information: keeps a playing emitter in step; answers whether it
    // plays.
    int OnTimeChange(double now) override;

    // An audio node becomes the source (notified), a metadata node the metadata; else 0.
    int addChild(SnNode* child) override;
    // Every prototype instance gets a Sound node of its own.
    bool computeCopyOnInstance(SnCopyContext& ctx) override;
    // Drops the emitter: state 0, not rendered.
    void Term() override;
    int OnFieldChanged(SnField* field) override;  // a new source or spatialize drops the emitter
    int OnChildChanged(SnNode* child) override;   // advances an AudioClip source

    virtual void GetLocation(Point3<float>& position, Point3<float>& direction);
    // A loaded or dropped clip makes the next render pass set the emitter up again.
    virtual int OnAudioClipLoaded(SnAudioNode* clip);
    virtual int OnAudioClipUnload(SnAudioNode* clip);
    // Passed on to the emitter, when there is one.
    virtual int OnAudioClipPitchChanged(SnAudioNode* clip);
    virtual int OnAudioClipLoopChanged(SnAudioClip* clip);
    // A block of sound data for the emitter while it is set up; -1 otherwise.
    virtual int OnAudioWriteSample(SnAudioNode* clip, AudioStreamSample* sample);
    // Makes and opens the emitter of the player's sound device for the clip; answers whether
    // the node is set up (state above 2).
    virtual bool Initialize(GGeometryTraversal& t, SnAudioNode* clip);
    // Sends position, direction, pitch, priority and distances to the emitter.
    virtual int UpdateEmitter(GGeometryTraversal& t, SnAudioNode* clip);

    // The "set_unload" handler: TRUE drops the emitter.
    void set_unload(SnField* value);

    int getEmitterState() const { return emitterState; }

    // After a frame that did not draw the node: a playing emitter stops (state 3) and the node
    // counts as not drawn.
    void SetUnused();
    // Pause (TRUE) or resume (FALSE) of the world's media: a drawn node playing a clip goes back
    // to state 3, from which its next render pass restarts the clip at its current time.
    void set_pause(bool pause);
    // Whether a render pass drew the node at or after time t (world time).
    bool RenderedSince(double t) const { return rendered && lastRenderTime >= t; }
    // What a render pass records before it drives the emitter.
    void MarkRendered(double now)
    {
        rendered = true;
        lastRenderTime = now;
    }

    SnSFFloat intensity;
    SnSFFloat priority;
    SnSFNode source;
    SnSFBool spatialize;

protected:
    // "set_unload" and "metadata", the last entries of every Sound table.
    void registerTail(SnFieldRegistration& registration);
    // The source evaluated, when it is an AudioClip.
    SnAudioClip* sourceClip();
    SnNode* sourceNode();
    // The render pass's step for the current state, repeated while the state changes.
    int renderStep(GglRenderTraversal& t, SnAudioClip* clip, bool ready);
    // Whether the clip, not ready yet, will never be ready for this node to play.
    static bool clipNeverLoads(GglRenderTraversal& t, SnAudioClip* clip);
    // Advances a playing clip: stops the emitter when the clip went inactive or playback ended.
    void advancePlaying(SnAudioClip* clip, double now);
    void stopEmitter();
    // The traversal's current matrix, or the identity.
    static const Matrix& currentMatrix(GGeometryTraversal& t);

    ISoundEmitter* emitter = nullptr;  // one reference held
    float lastScale = 1;               // the matrix scale the distances were sent with
    int emitterState = emitterNone;
    int reentry = 0;            // nested clip updates; OnChildChanged waits for them
    bool needsUpdate = true;    // the distances must be sent again
    bool rendered = false;      // drawn since the last mute pass
    double lastRenderTime = 0;  // world time of the last render pass
};

class SnSound : public SnSoundNode {
    SN_NODE_DECLARE(SnSound);

public:
    SnSound();

    int OnFieldChanged(SnField* field) override;  // every change sends the distances again
    void GetLocation(Point3<float>& position, Point3<float>& direction) override;
    int UpdateEmitter(GGeometryTraversal& t, SnAudioNode* clip) override;
    // The cube around "location" with half-edge "maxFront"; whether it is not empty.
    bool getBBoxEx(BBox3<float>& box) const;

    SnSFVec3f direction;
    SnSFVec3f location;
    SnSFFloat maxBack;
    SnSFFloat maxFront;
    SnSFFloat minBack;
    SnSFFloat minFront;

protected:
    // The ten fields of the VRML97 node, in table order.
    void registerSoundFields(SnFieldRegistration& registration);
    // Position and direction under the matrix, pitch and priority; the distances when they
    // changed or the scale did.
    void placeEmitter(GGeometryTraversal& t, SnAudioNode* clip, Point3<float>& position);
};

class SnSound2 : public SnSound {
    SN_NODE_DECLARE(SnSound2);

public:
    SnSound2();

    // Also selects the emitter's distance model.
    bool Initialize(GGeometryTraversal& t, SnAudioNode* clip) override;
    // Also velocity (given or estimated from the movement), cones and the outside volume.
    int UpdateEmitter(GGeometryTraversal& t, SnAudioNode* clip) override;

    SnSFBool updateVelocity;
    SnSFVec3f velocity;
    SnSFFloat insideConeAngle;
    SnSFFloat outsideConeAngle;
    SnSFFloat outsideVolume;
    SnMFString parameter;
    SnSFBool muteAtMaxDistance;
    SnSFString distanceModel;
    SnMFNode soundFx;

private:
    double lastVelocityTime = -1;
    Point3<float> lastPosition;
};
