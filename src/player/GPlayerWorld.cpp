// GPlayer: the road by which a world enters the player and leaves it again, as the player offers
// it; GWorldLoading does the work.

#include "player/GPlayer.h"

// The methods here keep no state of their own: they pass their arguments to the world member and
// return its answer unchanged.
const char* GPlayer::GetUrl() const
{
    return world.GetUrl();
}

const char* GPlayer::GetHomeUrl() const
{
    return world.GetHomeUrl();
}

int GPlayer::LoadUrl(const char* url)
{
    return world.LoadUrl(url);
}

int GPlayer::ReadModel(GFile* file)
{
    return world.ReadModel(file);
}

// The overload that takes only a file goes to the loader's matching overload, not through this one
// with filled-in arguments.
int GPlayer::ReadModel(const char* path, int format, GFile* file)
{
    return world.ReadModel(path, format, file);
}

int GPlayer::ReadTexturedPolygon(const char* path, int format)
{
    return world.ReadTexturedPolygon(path, format);
}

int GPlayer::ReadStereoImage(const char* mode, const char* leftUrl, const char* rightUrl)
{
    return world.ReadStereoImage(mode, leftUrl, rightUrl);
}

int GPlayer::ReadMediaWorld(const char* path, GFile* file)
{
    return world.ReadMediaWorld(path, file);
}

// Term calls this with a null scene to make the world leave the player, and relies on onUnload
// still being connected at that point.
int GPlayer::SetScene(SnScene* scene, GFile* file, bool bind, bool resetCamera)
{
    return world.SetScene(scene, file, bind, resetCamera);
}

int GPlayer::TermScene()
{
    return world.TermScene();
}

void GPlayer::ResetSceneDefaults(bool is2D)
{
    world.ResetSceneDefaults(is2D);
}

void GPlayer::BindScene()
{
    world.BindScene();
}

int GPlayer::UpdateSceneInfo(bool collectBindables, bool initScripts)
{
    return world.UpdateSceneInfo(collectBindables, initScripts);
}

// Asks the loader, whereas HasSceneInfo only tests the player's sceneInfo pointer.
SnSceneInfo* GPlayer::GetSceneInfo()
{
    return world.GetSceneInfo();
}

int GPlayer::Traverse(GTraversal& t)
{
    return world.Traverse(t);
}
