#include "player/GSnSceneInfoTraversal.h"

#include "io/SnServiceVisit.h"
#include "render/SnElement.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnNode.h"

RT_IMPLEMENT_TYPE(GSnSceneInfoTraversal, GPathTraversal)
RT_IMPLEMENT_TYPE(GFindNodeLoopsTraversal, GPathTraversal)

namespace {

// Load modes of a walk: prototypes and scripts asked for while the world is registered.
constexpr int kRegisterPrototypeMode = 4, kRegisterScriptMode = 5, kRequestWhileRegistering = 2;

}  // namespace

GSnSceneInfoTraversal::GSnSceneInfoTraversal()
{
    loadModes[kRegisterPrototypeMode] = loadModes[kRegisterScriptMode] = kRequestWhileRegistering;
    scriptSwitch = true;
    traverseAll = true;
    traverseAllFields = true;
    revisitsPath = true;  // the registration finds reference loops and does not follow them
    // What a part too large to draw holds still runs: its sensors, scripts and bindables.
    cutNodes = CutNodes::walkedOnce;
}

void GSnSceneInfoTraversal::InitializeAttributes()
{
    InitializeSnAttributes(*this, 0);
    GGeometryTraversal::InitializeAttributes();
}

int GSnSceneInfoTraversal::Do(GNode* object)
{
    if (!sceneInfo.Do(*this, object))
        return 0;
    auto* node = static_cast<SnNode*>(object);
    if (node->getFlags() & SnNode::onReferenceLoop && SnIsOnCurrentPath(*this, node))
        return 0;
    return SnServiceVisit(*this, node, fieldsEntered);
}

GFindNodeLoopsTraversal::GFindNodeLoopsTraversal()
{
    traverseAll = true;
    traverseAllFields = true;
    scriptSwitch = false;
    revisitsPath = true;  // finding loops is its purpose
    cutNodes = CutNodes::walkedOnce;
}

void GFindNodeLoopsTraversal::InitializeAttributes()
{
    InitializeSnAttributes(*this, 0);
    GGeometryTraversal::InitializeAttributes();
}

int GFindNodeLoopsTraversal::Do(GNode* object)
{
    auto* node = dynamic_cast<SnNode*>(object);
    if (!node)
        return 0;
    if (SnIsOnCurrentPath(*this, node)) {
        node->setFlags(SnNode::onReferenceLoop);
        if (loops)
            loops->add(node);
        return 0;
    }
    return SnServiceVisit(*this, node, fieldsEntered);
}
