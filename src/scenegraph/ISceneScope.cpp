#include "scenegraph/ISceneScope.h"

#include "scenegraph/SnKindOf.h"
#include "scenegraph/SnNode.h"

ISceneScope* ISceneScope::NewScene()
{
    // The scene root class is the player's.
    return From(static_cast<SnNode*>(SnNewOfClass("SnScene")));
}

ISceneScope* ISceneScope::From(SnNode* node)
{
    return dynamic_cast<ISceneScope*>(node);
}
