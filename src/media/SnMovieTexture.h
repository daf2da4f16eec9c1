#pragma once
// SnMovieTexture: the MovieTexture node, a texture that runs on the world clock. An animated GIF
// would show its frames, a still image its picture, and other media would follow the clock
// through the host's media player; loading and showing the media is added with the media road.
// The node keeps its fields, its activity and its start and stop events, and it serves as the
// source of a Sound node.

#include "media/SnMediaTimes.h"
#include "nodes/texture/SnTexture.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFVec.h"

class SnMovieTexture : public SnTexture {
    SN_NODE_DECLARE(SnMovieTexture);

public:
    enum MediaKind { MEDIA_NONE = 0, MEDIA_STILL = 1, MEDIA_GIF = 2, MEDIA_PLAYER = 9 };

    SnMovieTexture();

    // Drops the media and terminates the Sound nodes that hold the node.
    void Term() override;
    int OnFieldChanged(SnField* field) override;
    // Advances "isActive" for the world time; answers whether the picture changed.
    int OnTimeChange(double now) override;

    void set_startTime(SnField* value);
    void set_stopTime(SnField* value);
    void set_pause(SnField* value) { }     // accepted and ignored
    void set_seekTime(SnField* value) { }  // accepted and ignored
    void set_unload(SnField* value);

    // The parents that are Sound nodes, last parent first; answers whether there is one.
    bool GetParentSounds(SnMFNode& out);
    MediaKind getMediaKind() const { return mediaKind; }

    SnSFBool loop;
    SnSFFloat speed;
    SnSFTimeAbs startTime;
    SnSFTimeAbs stopTime;
    SnMFUrl url;
    SnSFTime duration;
    SnSFBool isActive;
    SnSFBool isLoaded;
    SnSFBool isEos;
    SnSFTime mediaTime;
    SnSFVec2f imageSize;
    SnSFFloat imageAspect;
    SnSFBool scaleImage;
    SnSFBool load;
    SnSFBool thumbEnabled;
    SnSFVec2f thumbSize;
    SnSFNode thumbTexture;
    SnSFBool showThumb;
    SnSFBool stream;

private:
    MediaKind mediaKind = MEDIA_NONE;
    double clipLength = 1.0;  // drives activity and looping
    SnMediaTimes times;
};
