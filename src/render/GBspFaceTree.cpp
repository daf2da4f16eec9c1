/*
 * Sorts world-space triangles of transparent elements into a tree of planes and draws them from
 * far to near. AddObjectToTree makes or reuses an element's face record, and Insert keeps the
 * triangles on or across the node's plane and hands the others to the children. Draw orders the
 * two subtrees and the node's own records by the side the eye is on. DrawList gathers indices in
 * one static batch, which DrawBatch draws when the element key changes or the root's walk ends, so
 * only one tree may be drawn at a time.
 */
#include "render/GBspFaceTree.h"

#include <cmath>

#include "render/GMatrixStack.h"
#include "render/GRenderStateScope.h"
#include "render/GSnglRenderTraversal.h"
#include "render/GTransparentElement.h"
#include "render/GglRenderState.h"
#include "render/SnElement.h"
#include "scenegraph/SnNode.h"

namespace {

// In world units, since corners are transformed before they are measured; the eye's side is
// decided with the same tolerance.
constexpr double kPlaneTolerance = 0.001;
enum Side { kFront = 1, kBehind = 2, kOn = 3, kSpanning = 4 };

// The batch of consecutive triangles of one element, shared by every tree: one tree is drawn at
// a time, on the drawing thread.
struct Batch {
    std::vector<int> indices;
    GTransparentElement* element = nullptr;  // counted
    unsigned count = 0;

    // The index vector keeps its size for reuse, so count alone tells how many entries are valid.
    void Reset()
    {
        if (element)
            element->Release();
        element = nullptr;
        count = 0;
    }
};

Batch& SharedBatch()
{
    static Batch batch;
    return batch;
}

void ApplyAppearance(GglRenderTraversal& t, SnNode* appearance)
{
    auto* a = RoleOf<GAppearanceRole>(appearance);
    if (!a)
        return;
    static_cast<GNode*>(appearance)->Do(t);
    // Applied directly only when the node's own traversal has not marked the appearance as
    // applied.
    if (!t.appearanceApplied)
        a->Apply(t);
}

bool IsTwoSided(GFaceRole* g, GglRenderState* rs)
{
    return !g->isSolid() && rs && rs->litMaterialsAllowed && !rs->unlitDrawing;
}

// Draws the pending batch with its element's lights, appearance, culling and matrix.
void DrawBatch(GglRenderTraversal& t)
{
    Batch& batch = SharedBatch();
    GTransparentElement* b = batch.element;
    GglRenderState* rs = t.renderState;
    if (!b || batch.count == 0 || !rs || !b->faceRecord)
        return;
    GRenderStateScope restore(rs, {GRV_MAXLIGHT});
    if (t.IsA(GSnglRenderTraversal::info)) {
        auto& st = static_cast<GSnglRenderTraversal&>(t);
        for (int serial : b->lights)
            if (SnglLightElement* snapshot = st.LightSnapshot(serial))
                snapshot->Set(t, snapshot->transformation);
    }
    ApplyAppearance(t, b->appearance);
    const bool lit = rs->litMaterialsAllowed && !rs->unlitDrawing;
    SetRenderValue(*rs, GRV_LIGHTING, lit);
    // Recorded on the walk as any geometry's drawing does, and applied only where the walk
    // culls faces at all.
    if (GFaceRole* g = b->GroupableGeometry()) {
        t.currentSolid = g->isSolid();
        t.currentClockwise = !g->getModeCCW();
        if (t.flag80)
            rs->SetCulling(t.currentSolid, t.currentClockwise);
    }
    rs->RenderIndexedPrimitive(b->faceRecord->vertices, D3DPT_TRIANGLELIST, batch.count,
                               batch.indices.data());
}

}  // namespace

GBspFaceTree::Record::Record(GTransparentElement* e) : element(e)
{
    element->AddRef();
}

GBspFaceTree::Record::~Record()
{
    element->Release();
}

GBspFaceTree::~GBspFaceTree() = default;

// The normal has unit length, so this is a signed distance, positive on the side the normal points
// to. A plane that is still zero gives 0 for every point.
double GBspFaceTree::Distance(const Point3<float>& p) const
{
    return double(plane[0]) * p.x + double(plane[1]) * p.y + double(plane[2]) * p.z +
        double(plane[3]);
}

Point3<float> GBspFaceTree::Corner(const GTransparentElement& e, uint32_t index) const
{
    const GVertexArray& va = e.faceRecord->vertices;
    // The stride is in bytes and the position is the first three floats of a vertex: with stride
    // 32, index 5 starts at byte 160.
    const float* f = reinterpret_cast<const float*>(static_cast<const char*>(va.data) +
                                                    std::size_t(index) * va.stride);
    return e.modelMatrix * Point3<float>(f[0], f[1], f[2]);
}

int GBspFaceTree::ClassifyPolygon(const uint32_t* corners, const GTransparentElement& e) const
{
    // The first corner off the plane picks the side, and a later one on the other side makes the
    // triangle spanning. Distances 0, 0.5 and 0.0005 give kFront; 0.5 and -0.5 give kSpanning.
    int state = kOn;
    for (int k = 0; k < 3; ++k) {
        const double s = Distance(Corner(e, corners[k]));
        const bool behind = s<-kPlaneTolerance, inFront = s> kPlaneTolerance;
        if (state == kOn)
            state = behind ? kBehind : inFront ? kFront : kOn;
        else if ((state == kFront && behind) || (state == kBehind && inFront))
            return kSpanning;
    }
    return state;
}

void GBspFaceTree::AddObjectToTree(const std::vector<uint32_t>* triangles, GTransparentElement* e,
                                   GglRenderTraversal& t)
{
    GFaceRole* g = e ? e->GroupableGeometry() : nullptr;
    if (!g)
        return;
    // A given triangle list indexes the shell e already has, so without a face record it is
    // ignored.
    if (triangles) {
        if (e->faceRecord)
            Insert(*triangles, e);
        return;
    }
    if (!g->HasFaces())
        return;
    // The appearance goes first because the render state is read by IsTwoSided and handed to
    // MakeFaces.
    ApplyAppearance(t, e->appearance);
    auto record = std::make_unique<GFaceRecord>();
    std::vector<uint32_t> all;
    g->MakeFaces(t.renderState, IsTwoSided(g, t.renderState), *record, all);
    e->faceRecord = std::move(record);
    // Drops an incomplete last triangle: 8 indices become 6.
    all.resize(all.size() / 3 * 3);
    Insert(all, e);
}

void GBspFaceTree::Insert(const std::vector<uint32_t>& triangles, GTransparentElement* e)
{
    const GFaceRecord& face = *e->faceRecord;
    const uint32_t n = face.shellVertexCount;
    auto record = std::make_shared<Record>(e);
    auto keep = [&](std::vector<uint32_t>& out, const uint32_t* c) {
        out.insert(out.end(), c, c + 3);
        // The twin uses the second set of shell vertices, n further on, with two corners swapped
        // to reverse the winding: with n = 4, triangle 0 1 2 adds 4 6 5.
        if (face.twoSided)
            out.insert(out.end(), {n + c[0], n + c[2], n + c[1]});
    };

    std::size_t first = 0;
    // The first triangle to reach a node defines its plane and stays there unclassified, so a new
    // child always receives fewer triangles than its parent was given. If that triangle has no
    // area the plane stays zero, all triangles of this call remain here, and the next insert tries
    // again.
    if (PlaneIsZero() && triangles.size() >= 3) {
        const Point3<float> p0 = Corner(*e, triangles[0]), p1 = Corner(*e, triangles[1]),
                            p2 = Corner(*e, triangles[2]);
        Point3<float> normal = (p1 - p0).Cross(p2 - p0);
        const float length = normal.Length();
        if (length != 0)
            normal = normal / length;
        plane[0] = normal.x;
        plane[1] = normal.y;
        plane[2] = normal.z;
        plane[3] = -normal.Dot(p0);
        keep(record->triangles, triangles.data());
        first = 3;
    }

    // Each side is collected in full before descending, so a child gets one record per insert
    // rather than one per triangle.
    std::vector<uint32_t> frontList, backList;
    for (std::size_t k = first; k + 2 < triangles.size(); k += 3) {
        const uint32_t* c = triangles.data() + k;
        switch (ClassifyPolygon(c, *e)) {
        case kFront:
            frontList.insert(frontList.end(), c, c + 3);
            break;
        case kBehind:
            backList.insert(backList.end(), c, c + 3);
            break;
        default:
            keep(record->triangles, c);
        }
    }
    if (!frontList.empty()) {
        if (!front)
            front = std::make_shared<GBspFaceTree>();
        front->Insert(frontList, e);
    }
    if (!backList.empty()) {
        if (!back)
            back = std::make_shared<GBspFaceTree>();
        back->Insert(backList, e);
    }
    // Added even when every triangle went to the children, so RecordCount includes empty records.
    records.push_back(std::move(record));
}

bool GBspFaceTree::DeleteFromChild(std::shared_ptr<GBspFaceTree>& child, GTransparentElement* e)
{
    if (!child)
        return false;
    // This call refreshes the child's empty flag, which must happen before it is tested.
    child->DeleteObjectFromTree(e);
    if (child->empty)
        child.reset();
    return true;
}

void GBspFaceTree::DeleteObjectFromTree(GTransparentElement* e)
{
    // Children first: a node keeps its subtrees as long as they hold faces of other shapes.
    DeleteFromChild(front, e);
    DeleteFromChild(back, e);
    // Matching is by key, not by pointer. The caller needs its own reference to e, since erasing a
    // record releases one and e->key is read again for the next record.
    for (auto it = records.begin(); it != records.end();) {
        if ((*it)->element->key == e->key)
            it = records.erase(it);
        else
            ++it;
    }
    // A node that lost its records but still has a child keeps its plane, because the child was
    // sorted by it.
    empty = records.empty() && !front && !back;
}

void GBspFaceTree::Draw(GglRenderTraversal& t, const Point3<float>* eye, bool top)
{
    // Own references for the walk: a removal meanwhile cannot free what is being drawn.
    std::shared_ptr<GBspFaceTree> frontChild = front, backChild = back;
    // The side away from the eye is drawn first. For the plane z = 0 facing +z and an eye at z =
    // 5, s is 5 and the order is back, own records, front. A null eye is handled like one lying in
    // the plane.
    const double s = eye ? Distance(*eye) : 0.0;
    if (s < -kPlaneTolerance) {
        if (frontChild)
            frontChild->Draw(t, eye, false);
        DrawList(t);
        if (backChild)
            backChild->Draw(t, eye, false);
    } else if (s > kPlaneTolerance) {
        if (backChild)
            backChild->Draw(t, eye, false);
        DrawList(t);
        if (frontChild)
            frontChild->Draw(t, eye, false);
    } else {
        if (frontChild)
            frontChild->Draw(t, eye, false);
        if (backChild)
            backChild->Draw(t, eye, false);
        DrawList(t);
    }
    // Nested calls leave their last batch pending so that the next node can extend it; only the
    // root flushes it and releases its element.
    if (top) {
        DrawBatch(t);
        SharedBatch().Reset();
    }
}

void GBspFaceTree::DrawList(GglRenderTraversal& t)
{
    Batch& batch = SharedBatch();
    const std::deque<std::shared_ptr<Record>> walk = records;
    for (const std::shared_ptr<Record>& r : walk) {
        GTransparentElement* e = r->element;
        // The batch carries over between nodes, so records with the same key keep extending it.
        // Empty records of another element are skipped before the flush and do not break a run.
        if (!batch.element || batch.element->key != e->key) {
            if (r->triangles.empty())
                continue;
            // The pending batch must be drawn before the new element's matrix is pushed, or it
            // would be drawn with the wrong one.
            if (batch.count > 0)
                DrawBatch(t);
            if (GMatrixStack* current = GMatrixStack::Current(t)) {
                auto* m = static_cast<GMatrixStack*>(current->NewInstance());
                m->transformation = e->modelMatrix;
                t.Push(m);
            }
            e->AddRef();
            batch.Reset();
            batch.element = e;
        }
        if (batch.indices.size() < batch.count + r->triangles.size())
            batch.indices.resize(batch.count + r->triangles.size());
        for (uint32_t index : r->triangles)
            batch.indices[batch.count++] = int(index);
    }
}

int GBspFaceTree::FaceCount() const
{
    int n = 0;
    for (const auto& r : records)
        n += int(r->triangles.size()) / 3 /
            (r->element->faceRecord && r->element->faceRecord->twoSided ? 2 : 1);
    return n + (front ? front->FaceCount() : 0) + (back ? back->FaceCount() : 0);
}

int GBspFaceTree::RecordCount() const
{
    return int(records.size()) + (front ? front->RecordCount() : 0) +
        (back ? back->RecordCount() : 0);
}
