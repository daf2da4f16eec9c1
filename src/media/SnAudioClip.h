#pragma once
// SnAudioNode: the base of audio sources; it tells the Sound nodes that hold it when its file
// is loaded or dropped and when its pitch or loop flag changes. SnAudioClip: the AudioClip node.
// It keeps the sound file's URLs, its time fields and its activity on the world clock; the
// sound itself would be played by its Sound node's emitter, and this platform has no sound
// device, so a clip never loads a file.

#include "media/SnMediaTimes.h"
#include "resources/GFileRef.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnNodeMetadata.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFString.h"

class SnAudioNode : public SnNodeMetadata {
    SN_NODE_DECLARE_ABSTRACT(SnAudioNode);

public:
    SnAudioNode();
    virtual double GetPitch() { return 1.0; }

    // Each calls the matching handler of every Sound node among the parents, last parent
    // first; answers the last result (0 without a Sound node).
    int NotifyOnAudioClipLoaded();
    int NotifyOnAudioClipUnload();
    int NotifyOnAudioClipPitchChanged();

protected:
    template <class Call> int notifySounds(Call call);
};

class GglRenderTraversal;
class GTraversal;

class SnAudioClip : public SnAudioNode {
    SN_NODE_DECLARE(SnAudioClip);

public:
    SnAudioClip();
    ~SnAudioClip() override;

    using SnAudioNode::Do;
    // Loads the file while the sound load level allows it; answers whether it is loaded. The
    // Sound node calls it in its own render pass.
    int Do(GglRenderTraversal& t) override;
    // A prefetch walk loads ahead (which needs a sound device); an unload walk asks nothing of
    // the clip.
    int Do(GTraversal& t) override;
    // The load state machine; without a sound device nothing is requested (state 1).
    int Load(GTraversal& t);
    int getLoadState() const { return fileRef.state; }
    GFileRef& getFileRef() { return fileRef; }

    double GetPitch() override { return pitch.getValue(); }
    // Every prototype instance gets a clip of its own.
    bool computeCopyOnInstance(SnCopyContext& ctx) override;
    int OnFieldChanged(SnField* field) override;
    // Updates "isActive" for the world time and answers it (1 active).
    int OnTimeChange(double now) override;

    void set_startTime(SnField* value);
    void set_stopTime(SnField* value);
    int NotifyOnAudioClipLoopChanged();

    SnSFString description;
    SnSFBool loop;
    SnSFFloat pitch;
    SnSFTimeAbs startTime;
    SnSFTimeAbs stopTime;
    SnMFUrl url;
    SnSFTime duration;
    SnSFBool isActive;

private:
    class UrlLoad;

    void RefreshState();
    void GiveUp();

    GFileRef fileRef;  // its mutex is the load lock
    SnMediaTimes times;
};
