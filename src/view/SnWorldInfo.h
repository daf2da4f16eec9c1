#pragma once
// SnWorldInfo: the WorldInfo node: documentation of the world. Its info strings that begin with
// "options:" carry player options, which the player applies when the world is loaded.

#include "scenegraph/SnMFString.h"
#include "scenegraph/SnNodeMetadata.h"
#include "scenegraph/SnSFString.h"

class SnWorldInfo : public SnInfoNode {
    SN_NODE_DECLARE(SnWorldInfo);

public:
    SnWorldInfo();

    SnMFString info_;  // "info"; the plain name is the type record
    SnSFString title;
};
