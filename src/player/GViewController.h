#pragma once
// GViewController: the host-window interface, the only way the player reaches the window that
// shows it, as the roles it plays: messages, the window, settings, links with the world's title
// and viewpoints, and the progress of loads. The browser window implements it; the player holds a pointer to it while
// the window's renderer runs, and hands each role to the code that needs only that one.

#include "player/IHostLinks.h"
#include "player/IHostMessages.h"
#include "player/IHostProgress.h"
#include "player/IHostSettings.h"
#include "player/IHostWindow.h"

// The roles are virtual bases, so that a host may be put together from one class per role.
class GViewController : public virtual IHostMessages,
                        public virtual IHostWindow,
                        public virtual IHostSettings,
                        public virtual IHostLinks,
                        public virtual IHostProgress {
protected:
    // Not deleted through this interface: the window owns itself.
    ~GViewController() = default;
};
