#pragma once
// The spatial sound nodes: SnSoundNode (abstract), SnSound (the VRML97 Sound node) and SnSound2
// (with velocity, cones, a distance model and effects). A Sound node places its source (an
// AudioClip or a MovieTexture) in the world through an emitter of the player's sound device.
// This platform has no sound device, so no emitter is ever made: the nodes keep their fields,
// their source and their emitter state.

#include "base/math/Point3.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnNodeMetadata.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFString.h"
#include "scenegraph/SnSFVec.h"

class SnAudioClip;
class SnAudioNode;
class SnFieldRegistration;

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
    virtual int OnAudioClipPitchChanged(SnAudioNode* clip) { return 1; }
    virtual int OnAudioClipLoopChanged(SnAudioClip* clip) { return 1; }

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

    SnSFVec3f direction;
    SnSFVec3f location;
    SnSFFloat maxBack;
    SnSFFloat maxFront;
    SnSFFloat minBack;
    SnSFFloat minFront;

protected:
    // The ten fields of the VRML97 node, in table order.
    void registerSoundFields(SnFieldRegistration& registration);
};

class SnSound2 : public SnSound {
    SN_NODE_DECLARE(SnSound2);

public:
    SnSound2();

    SnSFBool updateVelocity;
    SnSFVec3f velocity;
    SnSFFloat insideConeAngle;
    SnSFFloat outsideConeAngle;
    SnSFFloat outsideVolume;
    SnMFString parameter;
    SnSFBool muteAtMaxDistance;
    SnSFString distanceModel;
    SnMFNode soundFx;
};
