#pragma once
// A host window for player tests: the five role doubles together, as the player takes its host.

#include "player/GViewController.h"
#include "support/HostRoleDoubles.h"

class HostWindowDouble : public GViewController,
                         public HostMessagesDouble,
                         public HostWindowRoleDouble,
                         public HostSettingsDouble,
                         public HostLinksDouble,
                         public HostProgressDouble { };
