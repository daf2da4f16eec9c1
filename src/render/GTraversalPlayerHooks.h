#pragma once
// How a traversal reaches its player's world for what it cannot find in the walk itself. The
// player sits above the traversal framework and installs these when it is linked in.

class GPlayer;

namespace GTraversalPlayerHooks {

// The player's world's home URL, or null.
extern const char* (*homeUrl)(const GPlayer* player);

}  // namespace GTraversalPlayerHooks
