/*
 * Builds a Script node from VRML text and drives it through cached field pointers. Init parses the
 * text into a scene and looks up the script's events by name; setFrom, setDest and setCenter feed
 * in the views and the centre, set_fraction makes the script compute, and getCurr reads the
 * outputs. Views and centre have to be sent before the fraction, because the script writes its
 * outputs only in its own set_fraction function. The field pointers are borrowed from the node
 * that scriptNode and scene hold, and they are checked for null on use, so without a node these
 * calls do nothing.
 */
#include "nodes/animation/CInterpolatorAsVrmlScript.h"

#include "base/math/Rotation.h"
#include "render/IBrowserContext.h"
#include "scenegraph/ISceneScope.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFRotation.h"
#include "scenegraph/SnSFVec.h"

// The centre is carried into the start and destination views' own coordinates once per change
// of the views; each fraction blends it there (and the orientations spherically) and places the
// camera so that the centre is seen where the blend puts it. Fields of view are blended as
// atan(fov * 1.7), which brings both ends back unchanged. A viewpoint matrix holds the turned
// axes and the position as rows, so points are carried as row vectors (multVecMatrix).
const char* const CInterpolatorAsVrmlScript::kScriptText = R"(#VRML V2.0 utf8
DEF ScrAnim Script {
  eventIn SFVec3f fromPos
  eventIn SFRotation fromOri
  eventIn SFVec3f destPos
  eventIn SFRotation destOri
  eventIn SFVec3f centerPos
  eventIn SFFloat set_fraction
  eventOut SFVec3f currPos
  eventOut SFRotation currOri
  eventIn SFFloat fromFov
  eventIn SFFloat destFov
  eventOut SFFloat currFov
  field SFBool NeedRecalculation TRUE
  field SFVec3f centerPos_FromVP 0 0 0
  field SFVec3f centerPos_DestVP 0 0 0
  field SFRotation objectOri_FromVP 0 0 1 0
  field SFRotation objectOri_DestVP 0 0 1 0
  field SFFloat fromFov_Tan 1
  field SFFloat destFov_Tan 1
  url "vrmlscript:
function fromPos(value) { NeedRecalculation = true; }
function fromOri(value) { NeedRecalculation = true; }
function destPos(value) { NeedRecalculation = true; }
function destOri(value) { NeedRecalculation = true; }
function centerPos(value) { NeedRecalculation = true; }
function fromFov(value) { fromFov_Tan = Math.atan(value * 1.7); }
function destFov(value) { destFov_Tan = Math.atan(value * 1.7); }
function set_fraction(frac) {
  if (NeedRecalculation) {
    Recalculate();
    NeedRecalculation = false;
  }
  var c = centerPos_FromVP.add(centerPos_DestVP.subtract(centerPos_FromVP).multiply(frac));
  var o = objectOri_FromVP.slerp(objectOri_DestVP, frac);
  currOri = o.inverse();
  currPos = centerPos.subtract(currOri.multVec(c));
  var f = fromFov_Tan + frac * (destFov_Tan - fromFov_Tan);
  currFov = Math.tan(f) / 1.7;
}
function Recalculate() {
  var m1 = GetViewpointMatrix(fromPos, fromOri);
  var m2 = GetViewpointMatrix(destPos, destOri);
  centerPos_FromVP = m1.inverse().multVecMatrix(centerPos);
  centerPos_DestVP = m2.inverse().multVecMatrix(centerPos);
  objectOri_FromVP = fromOri.inverse();
  objectOri_DestVP = destOri.inverse();
}
function GetViewpointMatrix(pos, ori) {
  return MakeRotationMatrix(ori, pos);
}
function MakeRotationMatrix(Ori, Shift) {
  return new SFMatrix(Ori.multVec(new SFVec3f(1, 0, 0)), Ori.multVec(new SFVec3f(0, 1, 0)),
                      Ori.multVec(new SFVec3f(0, 0, 1)), Shift);
}
"
}
)";

namespace {

// The dynamic_cast yields null when the field is of another type than F, so a mismatch with the
// script's declarations ends in a skipped field, not in a write through a wrong type.
template <class F> F* fieldOf(SnNode* node, const char* name)
{
    return dynamic_cast<F*>(node->getField(name));
}

// The script's orientations are SFRotation, an axis and an angle, so the quaternion is converted
// first; getCurr does the reverse.
void send(SnSFRotation* field, const Quaternation& q)
{
    Rotation r;
    r.set(q);
    field->setValue(r);
}

}  // namespace

CInterpolatorAsVrmlScript::CInterpolatorAsVrmlScript() = default;

CInterpolatorAsVrmlScript::~CInterpolatorAsVrmlScript() = default;

// Returns this whether or not the node could be built, so the result must be read from IsReady. A
// repeated call replaces the node and reassigns each field pointer.
CInterpolatorAsVrmlScript* CInterpolatorAsVrmlScript::Init(IBrowserContext* player)
{
    // The holder lends the player's browser context and home URL; the nodes go to a scene of
    // their own.
    Ref<ISceneScope> holder(ISceneScope::NewScene());
    if (player) {
        holder->getSceneNode()->attachBrowser(player);
        holder->SetUrl(player->GetHomeUrl());
        holder->SetBaseUrl(player->GetHomeUrl());
    }
    // Without a player the text is still parsed, only with a null reporter.
    Ref<ISceneScope> built(holder->createVrmlFromString(
        kScriptText, player ? player->GetReporter() : nullptr, "src/core/ViewpointAnimation.wrl"));
    // The Script is the only top-level node of the text, so child 0 is the one wanted. No scene,
    // or a scene without children, gives a null node.
    const SnMFNode* top = built ? &built->getChildren() : nullptr;
    SnNode* node = top && top->getNum() > 0 ? top->get1(0) : nullptr;
    scriptNode = Ref<SnNode>(node);
    // The scene is kept only together with a node; otherwise the member is emptied, which also
    // drops a scene from an earlier call.
    scene = node ? built : Ref<ISceneScope>();
    if (!node) {
        // Pointers found by an earlier call belong to the node that was just replaced, so they
        // must not stay.
        fromPos = destPos = currPos = centerPos = nullptr;
        fromOri = destOri = currOri = nullptr;
        fromFov = destFov = currFov = fraction = nullptr;
        return this;
    }
    // Names and types here must match the declarations in kScriptText; renaming an event there
    // without changing it here leaves its pointer null or unset by the lookup.
    fromPos = fieldOf<SnSFVec3f>(node, "fromPos");
    fromOri = fieldOf<SnSFRotation>(node, "fromOri");
    fromFov = fieldOf<SnSFFloat>(node, "fromFov");
    destPos = fieldOf<SnSFVec3f>(node, "destPos");
    destOri = fieldOf<SnSFRotation>(node, "destOri");
    destFov = fieldOf<SnSFFloat>(node, "destFov");
    currPos = fieldOf<SnSFVec3f>(node, "currPos");
    currOri = fieldOf<SnSFRotation>(node, "currOri");
    currFov = fieldOf<SnSFFloat>(node, "currFov");
    centerPos = fieldOf<SnSFVec3f>(node, "centerPos");
    fraction = fieldOf<SnSFFloat>(node, "set_fraction");
    return this;
}

// Position and orientation only flag the script for recalculation, so setFrom, setDest and
// setCenter may come in any order and cost one recalculation at the next fraction. The field of
// view is converted at once and raises no flag.
void CInterpolatorAsVrmlScript::setFrom(const Point3<float>& position,
                                        const Quaternation& orientation, float fov)
{
    if (fromPos)
        fromPos->setValue(position);
    if (fromOri)
        send(fromOri, orientation);
    if (fromFov)
        fromFov->setValue(fov);
}

void CInterpolatorAsVrmlScript::setDest(const Point3<float>& position,
                                        const Quaternation& orientation, float fov)
{
    if (destPos)
        destPos->setValue(position);
    if (destOri)
        send(destOri, orientation);
    if (destFov)
        destFov->setValue(fov);
}

void CInterpolatorAsVrmlScript::setCenter(const Point3<float>& center)
{
    if (centerPos)
        centerPos->setValue(center);
}

// A fraction of 0 gives the start view and 1 the destination. With unturned views at (0, 0, 10)
// and (0, 0, 20) and the centre at the origin, the centre lies at (0, 0, -10) and (0, 0, -20) in
// view coordinates; 0.5 blends these to (0, 0, -15) and puts the camera at (0, 0, 15).
void CInterpolatorAsVrmlScript::set_fraction(float f)
{
    if (fraction)
        fraction->setValue(f);
}

// An output whose field was not found is left as the caller had it, so callers should not pass
// uninitialised variables unless IsReady holds.
void CInterpolatorAsVrmlScript::getCurr(Point3<float>* position, Quaternation* orientation,
                                        float* fov) const
{
    if (position && currPos)
        *position = currPos->getValue();
    if (orientation && currOri) {
        const Rotation& r = currOri->getValue();
        orientation->SetAxisRotation(r.x, r.y, r.z, r.angle);
    }
    if (fov && currFov)
        *fov = currFov->getValue();
}
