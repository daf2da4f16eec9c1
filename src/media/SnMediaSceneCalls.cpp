// How the scene information (below this library) pauses the world's media and silences the
// sounds a frame did not draw: installed when the program starts.

#include "media/SnMovieTexture.h"
#include "media/SnSoundNode.h"
#include "player/SnSceneInfo.h"
#include "scenegraph/SnSFBool.h"

namespace {

void PauseMediaNode(SnNode* node, bool pause)
{
    if (auto* movie = dynamic_cast<SnMovieTexture*>(node)) {
        SnSFBool flag(pause);
        movie->set_pause(&flag);
    } else if (auto* sound = dynamic_cast<SnSoundNode*>(node)) {
        sound->set_pause(pause);
    }
}

bool MuteUnrenderedSound(SnNode* node, double time)
{
    auto* sound = dynamic_cast<SnSoundNode*>(node);
    if (!sound || sound->RenderedSince(time))
        return false;
    sound->SetUnused();
    return true;
}

[[maybe_unused]] const bool kMediaCallsInstalled = [] {
    SnSceneInfo::mediaCalls.pause = &PauseMediaNode;
    SnSceneInfo::mediaCalls.muteUnrendered = &MuteUnrenderedSound;
    return true;
}();

}  // namespace
