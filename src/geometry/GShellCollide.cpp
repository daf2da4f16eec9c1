// GShell: the collision modes of the ray-selection walk. Instead of a ray, the walk's avatar
// shell is collided with this shell through the oriented-box trees; in the navigation modes the
// avatar's end face is searched, in ten halving steps, for the farthest place it reaches before
// it touches. The touching triangle whose normal is most opposed to the movement is reported.
// Beside them, the face-level test of a convex volume against a shell's faces.

#include <cmath>
#include <vector>

#include "base/Ref.h"
#include "base/math/Culling.h"
#include "base/math/GConvexVolume.h"
#include "geometry/FaceRun.h"
#include "geometry/GCollisionResponse.h"
#include "geometry/GRaySelectTraversal.h"
#include "geometry/GShell.h"
#include "geometry/GShellI.h"
#include "geometry/GSubMesh.h"
#include "geometry/RAPID_model.h"
#include "geometry/rapidCollide.h"

namespace {

constexpr int kSweepSteps = 10;
constexpr int kAvatarVertices = 8;

Point3<float> normalisedOr(const Point3<float>& p)
{
    const float length = p.Length();
    return length > 0 ? p / length : p;
}

// The collision pairs of avatar a (placed by the walk's avatar matrix) against shell s (placed
// by the current matrix). Placements with negative or non-uniform scale move a copy of the
// avatar into the shell's frame, since the trees take only rotations and uniform scales.
int collidePairs(GRaySelectTraversal& t, GShell& a, GShell& s, const Matrix& current)
{
    rapidCollide& c = *t.collider;
    const uint8_t kinds = current.kind | t.avatarMatrix.kind;
    if (kinds & (MK_NEGATIVE_SCALE | MK_NONUNIFORM_SCALE)) {
        Matrix toShell;
        toShell.SetToInverse(current);
        toShell.MultiplyLeft(t.avatarMatrix);  // avatar -> world -> shell
        PointArray moved;
        moved.Resize(a.v.getLength());
        for (int i = 0; i < a.v.getLength(); i++)
            moved[i] = toShell * a.v[i];
        Ref<GShell> scratch(new GShell(moved.getLength(), moved.getData(), a.Faces().getLength(),
                                       a.Faces().getData()));
        scratch->ComputeRapidModel();
        const Matrix identity;
        c.Collide(identity, scratch->rapidModel.get(), identity, s.rapidModel.get(), c.mode);
    } else if (kinds & MK_SCALE) {
        c.CollideWithScale(t.avatarMatrix, a.rapidModel.get(), current, s.rapidModel.get(), c.mode);
    } else {
        c.Collide(t.avatarMatrix, a.rapidModel.get(), current, s.rapidModel.get(), c.mode);
    }
    return c.pair_count;
}

}  // namespace

int GShell::CollideAvatar(GRaySelectTraversal& t)
{
    GShell* avatar = t.avatarShell;
    // Only the sweeps read the avatar's faces; the volume query takes any collider shell.
    const bool sweep = t.mode != GRaySelectTraversal::COLLIDE_VOLUME;
    if (!avatar || !t.collider || !avatar->rapidModel ||
        (sweep && avatar->v.getLength() < kAvatarVertices))
        return 0;
    const Matrix current = t.CurrentMatrix();
    if (t.collisionVolume && BoxBoxOutside(*t.collisionVolume, current, *GetBBox()))
        return 0;
    if (subMeshes) {
        if (action_flags & ActionRebuild) {
            action_flags &= ~(ActionRebuild | ActionRefresh);
            CreateSubMeshes(maxSubMeshVertices);
        } else if (action_flags & ActionRefresh) {
            action_flags &= ~ActionRefresh;
            UpdateSubMeshVertices(0);
        }
        int answer = 0;
        for (GSubMesh* piece = subMeshes.get(); piece; piece = piece->next.get())
            if (piece->shell)
                answer = piece->shell->Do(t);
        if (subMeshes)
            return answer;
    }
    if (!rapidModel || (action_flags & ActionRapid))
        ComputeRapidModel();
    t.shellsTested++;
    GHitInfo hit;
    const Point3<float> movement = avatar->v.getLength() >= kAvatarVertices
        ? normalisedOr(avatar->v[0] - avatar->v[4])
        : Point3<float>();

    std::vector<tri_pair> pairs;
    auto keep = [&](int count) { pairs.assign(t.collider->pairs, t.collider->pairs + count); };
    if (t.mode == GRaySelectTraversal::COLLIDE_VOLUME) {
        keep(collidePairs(t, *avatar, *this, current));
    } else {
        // The sweep: the end face is put at start + offset + T and T is halved towards the
        // farthest place that does not touch.
        const Point3<float>& offset = t.sweepOffset;
        Point3<float> step = ((avatar->v[0] - avatar->v[4]) - offset) * 0.5f;
        Point3<float> trial = step;
        Point3<float> corners[kAvatarVertices];
        for (int i = 0; i < kAvatarVertices; i++)
            corners[i] = avatar->v[i];
        Ref<GShell> moving(new GShell(kAvatarVertices, corners, avatar->Faces().getLength(),
                                      avatar->Faces().getData()));
        int collided = 0;
        for (int i = 0; i < kSweepSteps; i++) {
            for (int k = 0; k < 4; k++)
                corners[k] = corners[k + 4] + offset + trial;
            moving->SetV(kAvatarVertices, corners);
            moving->ComputeRapidModel();
            const int count = collidePairs(t, *moving, *this, current);
            step *= 0.5f;
            if (count == 0) {
                trial += step;
            } else {
                trial -= step;
                collided++;
                keep(count);
            }
        }
        if (collided == kSweepSteps)
            trial = Point3<float>();
        if (t.shellsTested == 1 && !t.hits.empty())
            t.hits.clear();
        hit.distance = trial.Length() + offset.Length();
        hit.localPoint = hit.worldPoint = offset + trial;
    }

    if (!pairs.empty()) {
        float best = 2;
        Point3<float> kept;
        const RAPID_model& model = *rapidModel;
        for (size_t i = 0; i < pairs.size(); i++) {
            const tri_pair& pair = pairs[i];
            if (i > 0 && pair.second_face == pairs[i - 1].second_face)
                continue;
            if (pair.second_id < 0 || pair.second_id >= model.tri_count)
                continue;
            const tri& triangle = model.triangles[pair.second_id];
            const Point3<float> p1 =
                current * Point3<float>(triangle.p1[0], triangle.p1[1], triangle.p1[2]);
            const Point3<float> p2 =
                current * Point3<float>(triangle.p2[0], triangle.p2[1], triangle.p2[2]);
            const Point3<float> p3 =
                current * Point3<float>(triangle.p3[0], triangle.p3[1], triangle.p3[2]);
            const Point3<float> n = normalisedOr((p1 - p2).Cross(p1 - p3));
            const float facing = n.Dot(movement);
            if (!(facing < best))
                continue;
            best = facing;
            kept = n;
            if (t.mode == GRaySelectTraversal::COLLIDE_VOLUME) {
                hit.faceIndex = triangle.face;
                hit.barycentric[0] = float(pair.first_face);
                hit.barycentric[1] = float(pair.second_face);
                // The world point is left at 0: the centre of a touching triangle is no point
                // along a ray.
                hit.localPoint = (p1 + p2 + p3) / 3.0f;
            }
        }
        hit.node = this;
        hit.normal = hit.faceNormal = kept;
        hit.matrix = current;
        t.AppendHit(hit, true, false);
    }
    t.collisionTested = 1;
    return 0;
}

int GShell::CollideFaces(GFaceList const& list, GConvexVolume& volume, GCollisionResponse& response,
                         GHitInfo&)
{
    return CollideFacesThrough(list, volume, response, nullptr);
}

int GShellI::CollideFaces(GFaceList const& list, GConvexVolume& volume,
                          GCollisionResponse& response, GHitInfo&)
{
    return CollideFacesThrough(list, volume, response, &Tuples());
}

int GShell::CollideFacesThrough(GFaceList const& list, GConvexVolume& volume,
                                GCollisionResponse& response, Array<GVertexI> const* tuples)
{
    constexpr int kApart = 2, kInside = 1, kStraddles = 3;
    RestoreFaceNormals();
    const BBox3<float>& box = *GetBBox();
    const BBox3<float>& bounds = volume.bounds;
    if (box.IsEmpty() || bounds.IsEmpty())
        return kApart;
    for (int axis = 0; axis < 3; ++axis)
        if (bounds.max[axis] < box.min[axis] || bounds.min[axis] > box.max[axis])
            return kApart;
    if (BoxPlaneStatus(box, volume.planes) == PS_FRONT || list.getLength() == 0)
        return kApart;
    int faces = 0;
    list.ForEachRun([&](FaceRun const& run) { faces += !run.IsHole(); });
    if (faces < 1)
        return kApart;

    Array<uint32_t> masks;
    const int where = volume.ComputePlaneMasks(v, masks);
    if (where == kApart || where == kInside)
        return where;
    if (fn.getLength() == 0)
        return -1;

    // A face index names a position directly, or a tuple that does.
    auto position = [&](int index) -> int {
        if (!tuples)
            return index >= 0 && index < v.getLength() ? index : -1;
        if (index < 0 || index >= tuples->getLength())
            return -1;
        const int p = (*tuples)[index].vertex;
        return p >= 0 && p < v.getLength() ? p : -1;
    };
    int found = -1;
    list.ForEachRun([&](FaceRun const& run) {
        if (found >= 0 || run.size == 0 || run.face < 0 || run.face >= fn.getLength())
            return;
        uint32_t common = ~0u;
        for (int k = 0; k < run.size; ++k) {
            const int p = position(run.index[k]);
            if (p < 0 || p >= masks.getLength())
                return;
            common &= masks[p];
        }
        // Every corner outside one plane: the face lies outside the volume.
        if (common != 0)
            return;
        const Point3<float>& n = fn[run.face];
        const Plane3<float> plane(n, v[position(run.index[0])]);
        if (PlaneStatus(volume.corners, plane) == PS_BOTH)
            found = run.face;
    });
    if (found < 0)
        return kApart;
    response.faceIndex = found;
    return kStraddles;
}
