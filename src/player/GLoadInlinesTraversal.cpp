#include "player/GLoadInlinesTraversal.h"

#include "base/Ref.h"
#include "player/GSnSceneInfoTraversal.h"
#include "player/SnInline.h"
#include "scenegraph/SnNode.h"

RT_IMPLEMENT_TYPE(GLoadInlinesTraversal, GGeometryTraversal)
RT_IMPLEMENT_TYPE(GUnloadTraversal, GTraversal)

namespace {

constexpr int kLoadModeCount = 7;  // inlines, images, movies, sounds, prototypes, scripts, geometry
constexpr int kLoadWalkInlines = 0;
constexpr int kLoadWalkAtOnce = 2;  // a load mode that starts loads where the walk meets them

}  // namespace

GLoadInlinesTraversal::GLoadInlinesTraversal(bool everything)
{
    traverseAll = true;
    loadModes[kLoadWalkInlines] = kLoadWalkAtOnce;
    if (everything)
        for (int i = 0; i < kLoadModeCount; i++)
            loadModes[i] = kLoadWalkAtOnce;
}

void GLoadInlinesTraversal::InitializeAttributes()
{
    InitializeSnAttributes(*this, 0);
    GGeometryTraversal::InitializeAttributes();
}

int GLoadInlinesTraversal::Do(GNode* node)
{
    return node ? node->Do(static_cast<GTraversal&>(*this)) : GDO_NOTHING;
}

GUnloadTraversal::GUnloadTraversal()
{
    traverseAll = true;
    scriptSwitch = false;
    for (int i = 0; i < kLoadModeCount; i++)
        loadModes[i] = 0;
}

int GUnloadTraversal::Do(GNode* node)
{
    if (!node)
        return GDO_NOTHING;
    if (node->IsA(SnInline::info)) {
        // Nested Inlines go with the world that holds them.
        Ref<SnInline> held(static_cast<SnInline*>(node));
        if (held->Unload())
            unloaded++;
        return 0;
    }
    return node->Do(*this);
}
