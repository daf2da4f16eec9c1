/*
 * Keeps the state of one OpenGL scene walk and decides what reaches the driver. Render operations
 * are changed by SetRenderOp, saved by PushRenderOp and put back when PopRenderOps unwinds a
 * level; FlagOf and IntOf tell which values the walk holds itself. The view-volume tests pass
 * through BoxOutsideView, while OcclusionTest draws a box inside a query. ApplyMaterial and
 * ApplyTexture compare a node with the one last applied, so that unchanged state is not loaded
 * again. ShapeDrawn paces the driver, using the measurements that LimitDriverWaits starts.
 */
#include "render/GglRenderTraversal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/GReporter.h"
#include "base/math/Culling.h"
#include "render/GMatrixStack.h"
#include "render/GNode.h"
#include "render/GNodeRoles.h"
#include "render/GRenderOpStack.h"
#include "render/GTextureMatrixStack.h"
#include "render/GglRenderState.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnSFVec.h"

RT_IMPLEMENT_TYPE(GglRenderTraversal, GRenderTraversal)

GglRenderTraversal::GglRenderTraversal()
{
    for (int32_t& mode : loadModes)
        mode = 2;
}

// Call it before the frame's first ShapeDrawn: it restarts the timing totals, while shapesDrawn
// and sentSinceFlush run on. A null clock makes the limit 0 and drops walk too, so ShapeDrawn then
// only flushes and reads neither clock.
void GglRenderTraversal::LimitDriverWaits(double limit, double (*clock)(), double (*walk)())
{
    driverWaitLimit = clock ? limit : 0;
    driverWait = waited = 0;
    waitClock = clock;
    walkClock = clock ? walk : nullptr;
    waitsStart = lastWait = clock ? clock() : 0;
    walkStart = walkClock ? walkClock() : 0;
    sentSinceCheck = sentTimed = sentSinceWait = 0;
    nextCheck = kSentPerCheck;
    // Nothing measured yet: the first check waits, so that the next ones know the driver's pace.
    driverPerSent = std::numeric_limits<double>::infinity();
}

void GglRenderTraversal::ShapeDrawn(int64_t weight)
{
    ++shapesDrawn;
    // The floor lets a run of tiny shapes still reach a check: at 100 each, 2000 shapes make up
    // kSentPerCheck. It also keeps sentSinceWait above zero, which both the product with an
    // infinite driverPerSent and the division after a wait need.
    weight = std::max(weight, kLeastSent);
    sentSinceFlush += weight;
    if (!renderState)
        return;
    if (driverWaitLimit > 0) {
        sentTimed += weight;
        sentSinceWait += weight;
        // A flush hands the commands over without waiting for them, so sentSinceWait goes on
        // counting: that work may still lie ahead of the driver.
        if (sentSinceFlush >= kSentPerFlush) {
            sentSinceFlush = 0;
            renderState->glFlush();
        }
        if ((sentSinceCheck += weight) < nextCheck)
            return;
        sentSinceCheck = 0;
        const double before = waitClock();
        double now = before;
        // The walk sends far faster than the driver fills shapes that cover the window: timed by
        // the clock alone, one wait could hold the driver for several times the frame's limit.
        // What the last wait took for what was sent before it tells what the driver holds now
        // (nothing is known at the first check: it waits).
        if (driverPerSent * double(sentSinceWait) >= kSecondsPerWait ||
            before - lastWait >= kSecondsPerWait) {
            renderState->Finish();
            now = lastWait = waitClock();
            waited += now - before;
            // Half a second for 200000 units gives 2.5e-6 s a unit, so the next check comes after
            // about 0.125 / 2.5e-6 = 50000 units. Had the wait taken 0.05 s, the quotient would be
            // 500000 and the clamp would cut it to 200000. The max keeps a clock that steps back
            // from giving a negative pace.
            driverPerSent = std::max(now - before, 0.0) / double(sentSinceWait);
            sentSinceFlush = sentSinceWait = 0;
        }
        // The next check comes where the driver would hold kSecondsPerWait at that pace.
        nextCheck = kSentPerCheck;
        if (driverPerSent > 0)
            nextCheck = int64_t(std::clamp(kSecondsPerWait / driverPerSent - double(sentSinceWait),
                                           double(kLeastSent), double(kSentPerCheck)));
        // The driver's time: the waits for it, and the walk's own time past kForeseen times
        // what the weight it sent foresees (the driver's work on the walk's thread).
        const double walked = walkClock ? walkClock() - walkStart : now - waitsStart - waited;
        // Worked out afresh from the frame's totals at each check, not added up. At 25e-9 s a unit
        // and a kForeseen of 4, 1000000 units allow 0.1 s of walking; if 0.3 s were walked, 0.2 s
        // would count as the driver's on top of the waits.
        driverWait =
            waited + std::max(walked - kForeseen * kSecondsPerSent * double(sentTimed), 0.0);
        if (driverWait >= driverWaitLimit) {
            stoppedByTime = true;
            // The minimum keeps an earlier cut-off in place when a later check, with more nodes
            // visited, passes the limit again.
            sharedUsesFrom = std::min(sharedUsesFrom, nodeVisits);
        }
        return;
    }
    if (sentSinceFlush < kSentPerFlush)
        return;
    sentSinceFlush = 0;
    renderState->glFlush();
}

int GglRenderTraversal::Do(GNode* node)
{
    return node ? node->Do(*this) : -1;
}

void GglRenderTraversal::InitializeAttributes()
{
    // These base elements give the walk values before a node pushes its own. PushRenderOp relies
    // on the render-op one: without it, Push would pool the saved element and PopRenderOps would
    // have nothing to write back.
    GglMatrixStack* m = GglMatrixStack::NewElement();
    m->transformation.SetIdentity();
    Set(m);
    GglTextureMatrixStack* tm = GglTextureMatrixStack::NewElement();
    tm->matrix.SetIdentity();
    tm->unit = 0;
    Set(tm);
    Set(GRenderOpStack::NewElement());
    GGeometryTraversal::InitializeAttributes();
}

void GglRenderTraversal::InvalidateAppearanceCache()
{
    // NotApplied() differs from null, so even ApplyMaterial(nullptr) loads its defaults after
    // this. The texture slot becomes null instead, which ApplyTexture(nullptr) takes as already
    // done.
    currentMaterial = NotApplied();
    materialFlags = 0;
    currentTexture = nullptr;
    currentTextureTransform = NotApplied();
    currentLineProperties = NotApplied();
    textureBaseMatrix.SetIdentity();
    GRenderTraversal::InvalidateAppearanceCache();
}

int GglRenderTraversal::SetRenderPath(const GStringT<char>& name)
{
    bool changed = std::strcmp(name.c_str(), renderPath.c_str()) != 0;
    if (changed)
        appearanceApplied = false;
    renderPath = name;
    return changed ? 1 : 0;
}

// Both SetRenderOp and PushRenderOp look ops up here, so an op added to the switch is set and
// saved alike. Null passes the op on to IntOf and then to the render state.
bool* GglRenderTraversal::FlagOf(GRenderOp op)
{
    switch (op) {
    case GROP_FILLFACES:
        return &facesFilled;
    case GROP_TEXTURES:
        return &texturesOn;
    case GROP_VIEWCULLING:
        return &viewCulling;
    case GROP_OCCLUSIONTEST:
        return &occlusionTest;
    case GROP_GEOMETRYFLAG:
        return &geometryFlag;
    case GROP_FLAG80:
        return &flag80;
    default:
        return nullptr;
    }
}

int32_t* GglRenderTraversal::IntOf(GRenderOp op)
{
    switch (op) {
    case GROP_OCCLUSIONSAMPLES:
        return &occlusionSamples;
    case GROP_OP38:
        return &op38Value;
    case GROP_PARTITION:
        return &partitionValue;
    default:
        return nullptr;
    }
}

int GglRenderTraversal::SetRenderOp(GRenderOp op, int value)
{
    // The walk's own fields come first, so the render state never sees these ops. A flag is
    // reduced to true or false: setting 5 is later saved by PushRenderOp as 1.
    if (bool* flag = FlagOf(op)) {
        *flag = value != 0;
        return 1;
    }
    if (int32_t* field = IntOf(op)) {
        *field = value;
        return 1;
    }
    return renderState ? renderState->SetRenderOp(op, value) : 0;
}

int GglRenderTraversal::SetRenderOp(GRenderOp op, const float* values)
{
    if (!values)
        return 0;
    if (op == GROP_LODSCALE) {
        distanceScale = values[0];
        distanceScaled = !(values[0] == 1.0f);  // a NaN counts as scaled
        return 1;
    }
    if (op == GROP_VISIBILITYLIMIT) {
        SetVisibilityLimit(values[0]);
        return 1;
    }
    return renderState ? renderState->SetRenderOp(op, values) : 0;
}

// Call it before changing the op, as it saves the value found now. The sources are tried in turn:
// the walk's flags and integers, the render state's integers, the two floats held here, then the
// render state's floats. The branch with no body has done its work in its condition, where
// GetRenderOp fills intValue.
int GglRenderTraversal::PushRenderOp(GRenderOp op)
{
    // Both names stand for one limit. Saving it under this one matters because the float form of
    // SetRenderOp handles only this name itself when the value is put back.
    if (op == GROP_VISIBILITYLIMIT2)
        op = GROP_VISIBILITYLIMIT;
    GRenderOpStack saved;
    saved.op = op;
    if (bool* flag = FlagOf(op)) {
        saved.intValue = *flag ? 1 : 0;
    } else if (int32_t* field = IntOf(op)) {
        saved.intValue = *field;
    } else if (renderState && renderState->GetRenderOp(op, saved.intValue)) {
    } else if (op == GROP_LODSCALE) {
        saved.floatValued = true;
        saved.floatValues[0] = distanceScale;
    } else if (op == GROP_VISIBILITYLIMIT) {
        saved.floatValued = true;
        saved.floatValues[0] = GetVisibilityLimit();
    } else if (renderState && renderState->GetRenderOp(op, saved.floatValues)) {
        saved.floatValued = true;
    } else {
        return 0;
    }

    // An element is taken from the pool only once a value was found, so an unknown op leaves
    // nothing to free. After Push, e may already be back in the pool and must not be touched.
    GRenderOpStack* e = GRenderOpStack::NewElement();
    e->floatValued = saved.floatValued;
    e->op = saved.op;
    e->intValue = saved.intValue;
    e->forGroup = restoreRenderOps;
    std::memcpy(e->floatValues, saved.floatValues, sizeof(e->floatValues));
    Push(e);  // pooled again when there is no render-op base element
    return 1;
}

// Takes off every attribute of the current level, not just render ops. If a level holds two saves
// of one op, the one nearer the top is written first and the one below it last, so the oldest
// value wins.
int GglRenderTraversal::PopRenderOps()
{
    while (topElement && topElement->level >= level) {
        GStackableAttribute* e = topElement;
        if (e->IsA(GRenderOpStack::info)) {
            auto* saved = static_cast<GRenderOpStack*>(e);
            if (saved->floatValued)
                SetRenderOp(saved->op, saved->floatValues);
            else
                SetRenderOp(saved->op, saved->intValue);
        }
        // The element is unlinked before the previous one is set again, so that Set finds the
        // stack already unwound. Freeing comes last because next and previous are read from e.
        topElement = e->next;
        attributes[e->AttrId()] = e->previous;
        if (e->previous)
            e->previous->Set(*this);
        e->FreeInstance();
    }
    // Lowered only after the loop, which compares each element with the level being left.
    return --level;
}

bool GglRenderTraversal::BoxOutsideView(const BBox3<float>& box, bool& inside)
{
    // Stays false on the mirrored path, so a box that was not tested can never switch view culling
    // off.
    inside = false;
    GMatrixStack* element = currentMatrix ? currentMatrix : GMatrixStack::Current(*this);
    cullMatrix = element;
    if (element && (element->transformation.kind & MK_NEGATIVE_SCALE)) {
        // Mirrored planes would face inwards: draw the subtree untested.
        crossing = 1;
        return false;
    }
    // The element's planes are read where they are cached: a copy per box would cost an
    // allocation per tested group.
    const Array<Plane3<float>>& local = element ? element->GetLocalPlanes(*this) : planes;
    // Starting at 1 means that a test which leaves cross alone counts as crossing, not as wholly
    // inside. The crossing member is only ever raised here; whoever reads it must clear it first.
    int cross = 1;
    const bool outside = BoxViewVolumeOutside(box, local, cross);
    if (cross)
        crossing = 1;
    inside = !outside && cross == 0;
    return outside;
}

bool GglRenderTraversal::CullCheck(const SnSFVec3f& center, const SnSFVec3f& size, bool mayDisable)
{
    const Point3<float>& c = center.getValue();
    const Point3<float>& s = size.getValue();
    // Written as a negation so that a NaN is caught along with a negative x. Only x is looked at.
    if (!(s.x >= 0))
        return true;
    // Center (1, 2, 3) with size (2, 4, 6) gives the corners (0, 0, 0) and (2, 4, 6).
    const Point3<float> half = s * 0.5f;
    return CullCheck(BBox3<float>(c - half, c + half), mayDisable);
}

bool GglRenderTraversal::CullCheck(const BBox3<float>& box, bool mayDisable)
{
    bool inside = false;
    if (BoxOutsideView(box, inside))
        return false;
    // Whatever lies within a box wholly inside the volume would pass too, so its tests can be
    // spared. The switch is left off on return.
    if (mayDisable && inside)
        viewCulling = false;
    return true;
}

bool GglRenderTraversal::CullCheck(BBox3<float>& box)
{
    // Returning here also leaves crossing and cullMatrix as the last real test set them.
    if (!viewCulling)
        return true;
    bool inside = false;
    return !BoxOutsideView(box, inside);
}

uint32_t GglRenderTraversal::occlusionChecks = 0;
uint32_t GglRenderTraversal::occlusionChecksSucceeded = 0;
uint32_t GglRenderTraversal::occlusionChecksCulledSmall = 0;

bool GglRenderTraversal::OcclusionTest(const SnSFVec3f& center, const SnSFVec3f& size,
                                       bool cullBackFaces)
{
    const Point3<float> half = size.getValue() * 0.5f;
    const Point3<float>& c = center.getValue();
    return OcclusionTest(BBox3<float>(c - half, c + half), cullBackFaces);
}

bool GglRenderTraversal::OcclusionTest(const BBox3<float>& box, bool cullBackFaces)
{
    // A query that cannot begin hides nothing and is not counted in occlusionChecks.
    if (!renderState || !renderState->BeginOcclusionQuery(true))
        return false;
    renderState->SetCulling(cullBackFaces, false);
    const Point3<float>& a = box.min;
    const Point3<float>& b = box.max;
    const float corners[8][3] = {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z},
                                 {a.x, b.y, a.z}, {a.x, a.y, b.z}, {b.x, a.y, b.z},
                                 {b.x, b.y, b.z}, {a.x, b.y, b.z}};
    // Counter-clockwise seen from outside.
    static const unsigned short faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                               {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};
    // All six faces go into one query, so samples is the total for the whole box.
    for (const auto& face : faces) {
        unsigned short indices[4] = {face[0], face[1], face[2], face[3]};
        renderState->DrawPolygon3D(0, 8, &corners[0][0], nullptr, nullptr, 0, nullptr, indices, 4,
                                   Plane3<float>());
    }
    unsigned long samples = 0;
    const bool any = renderState->EndOcclusionQuery(samples, true);
    ++occlusionChecks;
    if (!any) {
        ++occlusionChecksSucceeded;
        return true;
    }
    // With occlusionSamples at 10, 9 samples hide the box and 10 show it. With 0, only the case of
    // no visible samples above hides it.
    if (samples >= static_cast<uint32_t>(occlusionSamples))
        return false;
    ++occlusionChecksCulledSmall;
    return true;
}

// ---- Appearance parts applied by the traversal ----

// Reports message through the reporter of node's player; nothing for a node outside a player.
static void ReportAppearancePartError(SnNode* node, const char* message)
{
    if (IBrowserContext* owner = node->getBrowser())
        if (GReporter* reporter = owner->GetReporter())
            reporter->Error(message);
}

void GTextureRole::DisableTexturing(GglRenderTraversal& t)
{
    GglRenderState* rs = t.renderState;
    if (!rs)
        return;
    const unsigned unit = rs->CurrentUnit();
    if (!rs->texturing[unit])
        return;
    // Stages that the texture set up itself are taken down before the unit is switched off. This
    // reads textureFlags, so ApplyTexture must clear them after this call, not before.
    if (t.textureFlags & applyOwnStages) {
        rs->SetMaxTexUnit(1);
        rs->ResetTextureStage();
    }
    rs->texturing[unit] = false;
    rs->SetTexturing();
    if (rs->alphaTest) {
        rs->alphaTest = false;
        rs->SetAlphaTest();
    }
}

// A node of the wrong kind is reported and then handled like no material, so drawing goes on with
// unlit white. Every path answers 0.
int GglRenderTraversal::ApplyMaterial(SnNode* node)
{
    GMaterialRole* m = nullptr;
    if (node) {
        m = RoleOf<GMaterialRole>(node);
        if (!m)
            ReportAppearancePartError(node, "field material must contain a Material node");
    }
    SnNode* const material = m ? node : nullptr;
    int flags = 0;
    if (m) {
        if (material == currentMaterial) {
            flags = materialFlags;
        } else {
            m->AddAlphaFlags(flags);
            materialFlags = flags;
        }
        // A transparent material met while transparency is deferred is only noted: materialFlags
        // already tells that it is transparent, and nothing is loaded into the render state.
        if ((flags & GMaterialRole::transparent) && transparencyDeferral > 0) {
            currentMaterial = material;
            return 0;
        }
    }
    if (material == currentMaterial)
        return 0;
    currentMaterial = material;
    if (!renderState)
        return 0;
    GglRenderState& rs = *renderState;
    if (m) {
        flags = m->LoadForWalk(*this, flags);
    } else {
        flags |= GMaterialRole::unlit | GMaterialRole::whiteDiffuse;
        rs.SetCurrentColor(1, 1, 1, 1);
        rs.SetMaterialAlphaOff();
    }
    rs.SetLitMaterial(!(flags & GMaterialRole::unlit));
    materialFlags = flags;
    return 0;
}

int GglRenderTraversal::ApplyTexture(SnNode* node)
{
    // With textures off, currentTexture keeps its value, so it still names the texture last
    // applied.
    if (!texturesOn || node == currentTexture)
        return 0;
    if (!node) {
        GTextureRole::DisableTexturing(*this);
        currentTexture = nullptr;
        textureFlags = 0;
        return 0;
    }
    GTextureRole* texture = RoleOf<GTextureRole>(node);
    // The error leaves the earlier texture and its flags in force.
    if (!texture) {
        ReportAppearancePartError(node, "Appearance: field texture must contain a Texture node");
        return -1;
    }
    texture->BindAsWalkTexture(*this);
    return 0;
}

// Applies the transform on every call without comparing it with the last one. A node of another
// kind is treated like none: it gives the identity and the answer 1, with no report. The node is
// recorded only after Apply, which therefore still sees the former one.
int GglRenderTraversal::ApplyTextureTransform(SnNode* node)
{
    if (GTextureTransformRole* transform = node ? RoleOf<GTextureTransformRole>(node) : nullptr) {
        const int answer = transform->Apply(*this);
        currentTextureTransform = node;
        return answer;
    }
    if (renderState)
        renderState->SetTextureMatrixIdentity();
    currentTextureTransform = nullptr;
    return 1;
}
