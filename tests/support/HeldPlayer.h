#pragma once
// A player as tests start one: the node factories made first, one reference held and, when one
// is given, the host window set. EndHeldPlayer ends what NewHeldPlayer started.

#include "player/GPlayer.h"
#include "scenegraph/SnDB.h"

inline GPlayer* NewHeldPlayer(GViewController* host = nullptr)
{
    if (!SnDB::OrvaneNodeFactory)
        SnDB::createFactories();
    auto* player = new GPlayer;
    player->AddRef();
    if (host)
        player->SetHostWindow(host);
    return player;
}

inline void EndHeldPlayer(GPlayer* player)
{
    player->Term();
    player->SetHostWindow(nullptr);
    player->Release();
}
