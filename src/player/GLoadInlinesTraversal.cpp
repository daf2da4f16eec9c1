#include "player/GLoadInlinesTraversal.h"

#include "base/Ref.h"
#include "nodes/shape/SnGeometryNode.h"
#include "nodes/texture/SnImageTexture.h"
#include "nodes/texture/SnTexture.h"
#include "player/GPlayer.h"
#include "player/GSnSceneInfoTraversal.h"
#include "player/SnInline.h"
#include "scenegraph/SnKindOf.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnProto.h"
#include "scenegraph/SnProtoInstance.h"

RT_IMPLEMENT_TYPE(GLoadInlinesTraversal, GGeometryTraversal)
RT_IMPLEMENT_TYPE(GUnloadTraversal, GTraversal)

namespace {

constexpr int kLoadModeCount = GLoadInlinesTraversal::loadKinds;
constexpr int kLoadWalkInlines = GLoadInlinesTraversal::inlineLoads;
constexpr int kLoadWalkGeometry = GLoadInlinesTraversal::geometryLoads;
constexpr int kLoadWalkAtOnce = 2;  // a load mode that starts loads where the walk meets them

}  // namespace

GLoadInlinesTraversal::GLoadInlinesTraversal(bool everything)
{
    traverseAll = true;
    // What the walks leave out still loads, as it is still filed and run: every node below a
    // use left out is met once.
    cutNodes = CutNodes::walkedOnce;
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
    if (node && node->IsA(SnImageTexture::info))
        return static_cast<SnImageTexture*>(node)->Prefetch(*this);
    if (!node)
        return GDO_NOTHING;
    if (node->IsA(SnInline::info))
        return static_cast<SnInline*>(node)->Do(*this);
    if (node->IsA(SnGeometryNode::info)) {
        // The node's own loads (textures of its fields and the like), then its shell when the
        // walk prepares geometry (above 1), so that the first frame that shows it need not build
        // it.
        auto* geometry = static_cast<SnGeometryNode*>(node);
        const int answer =
            traverseAll && !traverseAllFields ? geometry->TraverseAllNodeFields(*this) : 0;
        if (loadModes[kLoadWalkGeometry] > 1 && !geometry->getShell())
            geometry->BuildShell(*this);
        return answer;
    }
    const int result = node->Do(static_cast<GTraversal&>(*this));
    if (setUpScripts && SnIsKindOf(node, "SnScript"))
        if (GPlayer* owner = GPlayer::From(player))
            owner->RegisterNode(static_cast<SnNode*>(node));
    return result;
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
    // Prototypes: a declaration walks its body, an instance only an expansion it already has.
    if (node->IsA(SnProtoInstance::info))
        return static_cast<SnProtoInstance*>(node)->Unload(*this);
    if (node->IsA(SnProto::info))
        return static_cast<SnProto*>(node)->Unload(*this);
    // Textures let their texture objects go; image textures load again when next drawn.
    if (node->IsA(SnImageTexture::info)) {
        static_cast<SnImageTexture*>(node)->Unload();
        return 1;
    }
    if (node->IsA(SnTexture::info)) {
        static_cast<SnTexture*>(node)->Term();
        return 1;
    }
    // Shader nodes let their shader and program objects go (they compile again when next
    // applied); a particle system gives back its records and starts afresh when drawn again.
    for (const char* kind : {"SnShaderNode", "SnParticles"})
        if (SnIsKindOf(node, kind)) {
            static_cast<SnNode*>(node)->Term();
            return 1;
        }
    // Geometry lets its shell go; the next traversal that needs it builds it again.
    if (node->IsA(SnGeometryNode::info)) {
        static_cast<SnGeometryNode*>(node)->SetShell(nullptr);
        return 1;
    }
    return node->Do(*this);
}
