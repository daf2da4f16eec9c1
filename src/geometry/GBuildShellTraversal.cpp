#include "geometry/GBuildShellTraversal.h"

#include "geometry/GNurbsShell.h"
#include "geometry/GShell.h"
#include "geometry/GShellI.h"
#include "render/GMatrixStack.h"
#include "scenegraph/SnNode.h"

RT_IMPLEMENT_TYPE(GBuildShellTraversal, GRenderTraversal)

GBuildShellTraversal::GBuildShellTraversal()
{
    buildFlag = true;     // geometry nodes build the shells they lack
    viewCulling = false;  // nothing is culled from an export
}

GBuildShellTraversal::~GBuildShellTraversal() = default;

int GBuildShellTraversal::Do(GNode* node)
{
    if (!node)
        return GDO_NOTHING;
    if (node->IsA(GShell::info)) {
        auto* shell = static_cast<GShell*>(node);
        SnNode* plain = shell->EvalAs(GShell::info, 1);
        Ref<SnNode> made(plain != shell ? plain : nullptr);  // a new expansion goes after use
        // Shell classes that answer only for themselves append as they are: nothing is lost.
        return Append(plain ? static_cast<GShell*>(plain) : shell, nullptr);
    }
    auto* scene = dynamic_cast<SnNode*>(node);
    Matrix local;
    if (!scene || !scene->getMatrix(local))
        return node->Do(static_cast<GTraversal&>(*this));
    // A transform's generic visit pushes nothing: its matrix is pushed here around it.
    level++;
    GMatrixStack::Push(*this, local);
    const int result = node->Do(static_cast<GTraversal&>(*this));
    Unwind();
    return result;
}

int GBuildShellTraversal::Append(GShell* shell, const Point3<float>* color)
{
    if (!shell)
        return 0;
    if (!result)
        result = new GShell;
    const GMatrixStack* placed = GMatrixStack::Current(*this);
    const Matrix* m = placed ? &placed->transformation : nullptr;
    // An indexed shell's faces index its tuples, not its positions: it is appended expanded, into
    // the plain shell of its kind, so that an indexed polyline's runs stay segments.
    Ref<GShell> expanded;
    if (shell->IsA(GShellI::info)) {
        expanded = static_cast<GShellI*>(shell)->ComputeShell(shell->NewSubMeshShell(), 1);
        shell = expanded.get();
    } else if (shell->IsA(GNurbsShell::info)) {
        // A surface is tessellated when drawn: one not drawn yet, or drawn at other counts, is
        // brought up to date first.
        auto* surface = static_cast<GNurbsShell*>(shell);
        if (!surface->pointsValid || !surface->facesValid || surface->tessellationChanged)
            surface->ComputeShell();
    }
    const int facesBefore = result->GetFaceCount();
    const bool ownColours = shell->GetFC() && shell->GetFC()->getLength() > 0;
    result->Append(*shell, appendMode, m);
    const int facesAfter = result->GetFaceCount();
    if (color && !ownColours) {
        PointArray& fc = *result->GetFC();
        fc.Resize(facesAfter, false, false);
        for (int i = facesBefore; i < facesAfter; i++)
            fc[i] = *color;
    }
    return 1;
}
