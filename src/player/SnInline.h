#pragma once
// SnInline: embeds another world file. It is a scene root of its own: the world named by url is
// read into it, its root nodes become the Inline's children, with their own DEF names, routes and
// prototypes. Loading is driven by the traversals that reach the node.

#include "player/SnScene.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnSFBool.h"

class SnInline : public SnScene {
    SN_NODE_DECLARE(SnInline);

public:
    SnInline();

    // A metadata node goes into metadata; any other node is appended to children (notified).
    int addChild(SnNode* child) override;

    // Drops the loaded world: when there are children, empties them and sends children and
    // isLoaded FALSE. Answers whether there were children to drop.
    bool Unload();
    // Handler of set_unload: TRUE unloads, FALSE does nothing.
    void set_unload(SnField* value);
    // A new url, or load set FALSE, unloads before the group's handling; isLoaded is not the
    // group's business.
    int OnFieldChanged(SnField* field) override;

    SnMFUrl url;        // candidate URLs, tried in order
    SnSFBool load;      // TRUE; FALSE unloads and keeps the Inline unloaded
    SnSFBool isLoaded;  // eventOut, FALSE
};
