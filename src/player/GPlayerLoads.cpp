// GPlayer: background loads, their progress and the unloading of what the world no longer
// uses, as the player offers them; GBackgroundLoads does the work.

#include "player/GPlayer.h"

// Passes the player's background-load calls straight on to its loads member and hands back
// whatever that returns. These methods keep no state and check nothing themselves, so the order of
// calls and the meaning of each result are those of the loads object, and a change in behaviour
// belongs there. Only addProtoScene alters its argument on the way.
int GPlayer::CheckTasks()
{
    return loads.CheckTasks();
}

void GPlayer::ShowProgress(int requested, int loaded)
{
    loads.ShowProgress(requested, loaded);
}

int GPlayer::LoadAllInlines(bool wait)
{
    return loads.LoadAllInlines(wait);
}

int GPlayer::LoadAllInlines(int priority, bool loadInlines, bool loadMedia)
{
    return loads.LoadAllInlines(priority, loadInlines, loadMedia);
}

int GPlayer::PrefetchNodes()
{
    return loads.PrefetchNodes();
}

int GPlayer::PrefetchNodes(const SnMFNode* nodes, int priority, bool loadInlines, bool loadMedia)
{
    return loads.PrefetchNodes(nodes, priority, loadInlines, loadMedia);
}

void GPlayer::honourMediaSwitches(GTraversal& walk) const
{
    loads.honourMediaSwitches(walk);
}

void GPlayer::InitTraversal(GLoadInlinesTraversal& walk)
{
    loads.InitTraversal(walk);
}

bool GPlayer::UnloadTextures(int first, int second)
{
    return loads.UnloadTextures(first, second);
}

int GPlayer::UnloadUnusedProto()
{
    return loads.UnloadUnusedProto();
}

int GPlayer::UnloadUnusedInlines()
{
    return loads.UnloadUnusedInlines();
}

int GPlayer::UnloadResources()
{
    return loads.UnloadResources();
}

void GPlayer::RegisterPending(SnExternProto* proto)
{
    loads.RegisterPending(proto);
}

void GPlayer::UnRegisterPending(SnExternProto* proto)
{
    loads.UnRegisterPending(proto);
}

bool GPlayer::IsPending(SnExternProto* proto) const
{
    return loads.IsPending(proto);
}

void GPlayer::addProtoScene(ISceneScope* scope)
{
    // The loads object works with SnScene, not with the scope interface. The dynamic_cast gives
    // null for a scope of another class, and that null is passed on as it is.
    loads.addProtoScene(dynamic_cast<SnScene*>(scope));
}

SnProto* GPlayer::getProto(const char* url, const char* name) const
{
    return loads.getProto(url, name);
}
