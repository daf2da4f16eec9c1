// An indexed shell drawn through pieces packs its face list and tuples, or lets them go to the
// source that made them; every reader (picking, collision, normals, texture coordinates,
// expansion, copies, writers, edits, coordinate updates) meets them as they were, bit for bit.

#include "base/Ref.h"
#include "geometry/GCollisionResponse.h"
#include "geometry/GHitInfo.h"
#include "geometry/GPolylineI.h"
#include "geometry/GRaySelectTraversal.h"
#include "geometry/GShellI.h"
#include "geometry/GSubMesh.h"
#include "geometry/GTopologySource.h"
#include "geometry/PackedTopology.h"
#include "io/GioStringStream.h"
#include "io/GioTraversal.h"
#include "support/ConvexVolumes.h"
#include "support/WarningLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <zlib.h>

namespace {

typedef Point3<float> P3;

// Faces and tuples as plain numbers, for comparing bit for bit.
std::vector<int> PackLists(GShellI const& s)
{
    GFaceList const& f = s.Faces();
    Array<GVertexI> const& t = s.Tuples();
    std::vector<int> out(f.getData(), f.getData() + f.getLength());
    out.push_back(-12345);  // between the lists
    for (int i = 0; i < t.getLength(); ++i)
        out.insert(out.end(), {t[i].vertex, t[i].normal, t[i].color, t[i].texCoord});
    return out;
}

std::vector<float> PackValues(PointArray const& a)
{
    std::vector<float> out;
    for (int i = 0; i < a.getLength(); ++i)
        out.insert(out.end(), {a[i].x, a[i].y, a[i].z});
    return out;
}

// A wavy n x n grid of quads with one concave hexagon at its end, one tuple per corner with the
// face's normal slot, colours and texture coordinates per position; cut into pieces of at most
// `limit` vertices and left as a draw leaves it.
Ref<GShellI> PackGrid(int n, int limit)
{
    std::vector<P3> points;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            points.push_back(P3(float(c), float(r), 0.3f * std::sin(float(r * n + c))));
    std::vector<int> faces;
    for (int r = 0; r + 1 < n; ++r)
        for (int c = 0; c + 1 < n; ++c) {
            const int a = r * n + c;
            faces.insert(faces.end(), {4, a, a + 1, a + n + 1, a + n});
        }
    const int base = int(points.size());
    for (P3 p : {P3(0, -1, 0), P3(2, -1, 0), P3(2, -3, 0), P3(1, -2, 0), P3(0, -3, 0)})
        points.push_back(p);
    faces.insert(faces.end(), {5, base, base + 4, base + 3, base + 2, base + 1});
    Ref<GShellI> s(
        new GShellI(int(points.size()), points.data(), int(faces.size()), faces.data(), true));
    std::vector<P3> colors, coords;
    for (P3 const& p : points) {
        colors.push_back(P3(p.x / float(n), p.y / float(n), 0.5f));
        coords.push_back(P3(p.x / float(n), p.y / float(n), 0));
    }
    s->SetVC(int(colors.size()), colors.data());
    s->SetVP(0, int(coords.size()), coords.data(), 2);
    s->Update();
    EXPECT_EQ(1, s->CreateSubMeshes(limit));
    return s;
}

// Makes a shell's lists again from copies taken when it was built, as a node makes them from its
// fields; `lie` changes one corner, as fields changed since would.
struct ListCopies : GTopologySource {
    explicit ListCopies(GShellI const& s)
        : faces(s.Faces().getData(), s.Faces().getData() + s.Faces().getLength()),
          tuples(s.Tuples().getData(), s.Tuples().getData() + s.Tuples().getLength())
    {
    }
    bool RemakeTopology(GShell const&, GFaceList& f, Array<GVertexI>* t) override
    {
        ++made;
        f.Resize(0);
        f.Append(int(faces.size()), faces.data());
        if (lie)
            f[1] = f[2];
        if (t) {
            t->Resize(0);
            t->Append(int(tuples.size()), tuples.data());
        }
        return true;
    }
    void TopologyNotRemade(GShell const&) override { ++notRemade; }
    std::vector<int> faces;
    std::vector<GVertexI> tuples;
    int made = 0, notRemade = 0;
    bool lie = false;
};

std::vector<float> PackPick(GShellI& s, P3 at)
{
    GRaySelectTraversal t;
    t.precision = 2;
    t.hitDetails = true;
    t.mode = GRaySelectTraversal::PICK_SENSORS;
    t.ray.Set(at + P3(0, 0, 2), at + P3(0, 0, -2));
    t.eye = at + P3(0, 0, 2);
    t.InitializeAttributes();
    s.Do(t);
    const GHitInfo* hit = t.GetHit();
    if (!hit)
        return {};
    return {hit->distance,
            float(hit->faceIndex),
            float(hit->vertexIndex[0]),
            float(hit->vertexIndex[1]),
            float(hit->vertexIndex[2]),
            hit->normal.z,
            hit->color[0],
            hit->texCoord[0].x};
}

std::string PackWritten(GShell& s)
{
    auto* memory = new GioStringStream;
    GioTraversal writer(memory);
    s.WriteVrml(*writer.getStream(), true);
    return memory->getText().getString();
}

std::vector<float> PackCollide(GShellI& s)
{
    s.GetFN();
    GConvexVolume volume = Cube({1.5f, 1.5f, -1}, {2.5f, 2.5f, 1});
    GCollisionResponse response;
    GHitInfo hit;
    const int answer = s.CollideFaces(s.Faces(), volume, response, hit);
    return {float(answer), float(response.faceIndex)};
}

TEST(ShellPack, DrawnPiecesLetTheListsGoAndEveryReaderGetsThemBack)
{
    const int n = 7;
    using Reader = std::function<std::vector<float>(GShellI&)>;
    auto fromInts = [](std::vector<int> const& v) {
        return std::vector<float>(v.begin(), v.end());
    };
    auto fromText = [](std::string const& text) {
        return std::vector<float>(text.begin(), text.end());
    };
    std::pair<const char*, Reader> const readers[] = {
        {"lists", [&](GShellI& s) { return fromInts(PackLists(s)); }},
        {"pick", [](GShellI& s) { return PackPick(s, P3(2.3f, 3.6f, 0)); }},
        {"pick the concave face", [](GShellI& s) { return PackPick(s, P3(0.4f, -2.2f, 0)); }},
        {"collide", PackCollide},
        {"collision model",
         [](GShellI& s) {
             s.ComputeRapidModel();
             return PackValues(s.rapidPositions);
         }},
        {"write", [&](GShellI& s) { return fromText(PackWritten(s)); }},
        {"vertex normals",
         [](GShellI& s) {
             s.ComputeVertexNormals();
             return PackValues(s.vn);
         }},
        {"default texture coordinates",
         [](GShellI& s) {
             PointArray coords;
             s.ComputeDefaultTexCoords(coords);
             return PackValues(coords);
         }},
        {"tangents",
         [](GShellI& s) {
             PointArray coords, tangents, binormals;
             coords.Append(s.vp[0].getLength(), s.vp[0].getData());
             s.ComputeTangentBinormal(coords, tangents, binormals);
             return PackValues(tangents);
         }},
        {"triangles",
         [&](GShellI& s) {
             GFaceList triangles;
             IntArray faceOf;
             s.ComputeTriangles(triangles, faceOf, 1);
             return fromInts(std::vector<int>(triangles.getData(),
                                              triangles.getData() + triangles.getLength()));
         }},
        {"edges",
         [](GShellI& s) {
             s.ComputeEdgeList(false);
             return std::vector<float>(s.edgeList.get(), s.edgeList.get() + 2 * s.edgeCount);
         }},
        {"expansion",
         [&](GShellI& s) {
             Ref<GShell> plain(s.ComputeShell(nullptr, 1));
             std::vector<float> out = PackValues(plain->v);
             GFaceList const& f = plain->Faces();
             out.insert(out.end(), f.getData(), f.getData() + f.getLength());
             return out;
         }},
        {"copy",
         [&](GShellI& s) {
             Ref<GShell> copy(s.Copy(nullptr));
             return fromInts(PackLists(static_cast<GShellI&>(*copy)));
         }},
        {"vertex colours from face colours",
         [&](GShellI& s) {
             PointArray faceColors;
             for (int k = 0; k < s.GetFaceCount(); ++k)
                 faceColors.Append(P3(float(k), 0, 1));
             s.SetFC(faceColors);
             s.ComputeVertexColorsFromFaceColors();
             std::vector<float> out = PackValues(s.vc);
             std::vector<int> lists = PackLists(s);
             out.insert(out.end(), lists.begin(), lists.end());
             return out;
         }},
        {"tuple edit",
         [&](GShellI& s) {
             s.SetVertexI(3, GVertexI {0, 1, 2, 3});
             return fromInts(PackLists(s));
         }},
        {"triangulation",
         [&](GShellI& s) {
             s.Triangulate();
             return fromInts(PackLists(s));
         }},
        {"append",
         [&](GShellI& s) {
             Ref<GShellI> other = PackGrid(3, 100);
             s.Append(*other, 0, nullptr);
             return fromInts(PackLists(s));
         }},
        {"coordinates moved",
         [](GShellI& s) {
             PointArray moved = s.v;
             moved[n + 2].z += 1;
             s.SetV(moved);
             s.Update();
             s.UpdateSubMeshVertices(0);
             std::vector<float> out = PackValues(s.v);
             for (GSubMesh* piece = s.subMeshes.get(); piece; piece = piece->next.get()) {
                 std::vector<float> more = PackValues(piece->shell->v);
                 out.insert(out.end(), more.begin(), more.end());
                 more = PackValues(*piece->shell->GetVN());
                 out.insert(out.end(), more.begin(), more.end());
             }
             BBox3<float> box = *s.GetBBox();
             out.insert(out.end(), {box.min.z, box.max.z});
             return out;
         }},
    };
    for (bool left : {false, true})     // packed, or let go to their source
        for (int limit : {1000, 20}) {  // one piece, several
            for (auto const& [name, read] : readers) {
                SCOPED_TRACE(std::string(name) + ", pieces of " + std::to_string(limit) +
                             (left ? ", made again by the source" : ", packed"));
                Ref<GShellI> kept = PackGrid(n, limit), packed = PackGrid(n, limit);
                ListCopies source(*packed);
                if (left)
                    packed->SetTopologySource(&source);
                const std::vector<int> lists = PackLists(*kept);
                const size_t held = packed->TopologyBytes();
                packed->PackTopology();
                ASSERT_TRUE(packed->flags &
                            (left ? GShell::TopologyLeftFlag : GShell::TopologyPackedFlag));
                EXPECT_EQ(0, packed->HeldFaces().getLength());
                EXPECT_EQ(0, packed->HeldTuples().getLength());
                if (left)
                    EXPECT_EQ(0u, packed->TopologyBytes());  // nothing held in their place
                else
                    EXPECT_LT(packed->TopologyBytes() * 4, held);
                EXPECT_EQ(kept->GetVertexCnt(), packed->GetVertexCnt());  // counted while packed
                EXPECT_EQ(kept->FaceListLength(), packed->FaceListLength());
                const std::vector<float> expected = read(*kept);
                EXPECT_FALSE(expected.empty());
                EXPECT_EQ(expected, read(*packed));
                EXPECT_EQ(PackLists(*kept), PackLists(*packed));
                EXPECT_EQ(kept->GetMaxI()->normal, packed->GetMaxI()->normal);
                EXPECT_LE(source.made, 1);  // once made again, the lists are kept or packed
                EXPECT_EQ(0, source.notRemade);
            }
        }
}

TEST(ShellPack, ListsMadeAgainArePackedAndAChangeForgetsTheirSource)
{
    Ref<GShellI> s = PackGrid(5, 1000);
    ListCopies source(*s);
    const std::vector<int> lists = PackLists(*s);
    s->SetTopologySource(&source);
    s->PackTopology();
    ASSERT_TRUE(s->flags & GShell::TopologyLeftFlag);
    EXPECT_EQ(lists, PackLists(*s));
    // A reader needed them: later draws pack them rather than ask the source each time.
    s->PackTopology();
    EXPECT_TRUE(s->flags & GShell::TopologyPackedFlag);
    EXPECT_FALSE(s->flags & GShell::TopologyLeftFlag);
    EXPECT_EQ(lists, PackLists(*s));
    EXPECT_EQ(1, source.made);
    // Changed lists are not what the source makes: it is forgotten, and they pack as ever.
    s->SetVertexI(0, GVertexI {1, 0, 1, 1});
    EXPECT_EQ(nullptr, s->TopologySource());
    s->PackTopology();
    EXPECT_TRUE(s->flags & GShell::TopologyPackedFlag);
    EXPECT_EQ(1, source.made);
}

TEST(ShellPack, ListsMadeAgainOtherThanTheyWereAreNotTaken)
{
    Ref<GShellI> s = PackGrid(5, 1000);
    ListCopies source(*s);
    const int length = s->FaceListLength(), tuples = s->TupleCount();
    s->SetTopologySource(&source);
    s->PackTopology();
    EXPECT_EQ(length, s->FaceListLength());  // counted while let go
    EXPECT_EQ(tuples, s->TupleCount());
    source.lie = true;
    EXPECT_FALSE(s->TopologyLost());
    // No faces rather than other ones; the builder is told to build the shell again.
    EXPECT_EQ(0, s->Faces().getLength());
    EXPECT_EQ(0, s->Tuples().getLength());
    EXPECT_TRUE(s->TopologyLost());
    EXPECT_EQ(1, source.notRemade);
    EXPECT_EQ(nullptr, s->TopologySource());
    EXPECT_EQ(0, s->Faces().getLength());
    EXPECT_EQ(1, source.made);
}

TEST(ShellPack, ASourceThatGoesMakesTheListsForOtherHoldersFirst)
{
    Ref<GShellI> held = PackGrid(5, 1000), alone = PackGrid(5, 1000);
    const std::vector<int> lists = PackLists(*held);
    Ref<GShellI> other = held;  // a second holder
    ListCopies heldSource(*held), aloneSource(*alone);
    held->SetTopologySource(&heldSource);
    alone->SetTopologySource(&aloneSource);
    held->PackTopology();
    alone->PackTopology();
    held->LeaveTopologySource();
    alone->LeaveTopologySource();
    EXPECT_EQ(1, heldSource.made);
    EXPECT_EQ(lists, PackLists(*other));
    // Its last holder lets it go: nothing is made.
    EXPECT_EQ(0, aloneSource.made);
    EXPECT_EQ(nullptr, alone->TopologySource());
}

// The pack made once serves every later draw while nothing changes the lists; a change is
// packed anew, and a shell without pieces keeps its lists.
TEST(ShellPack, TheLastPackServesUntilTheListsChange)
{
    Ref<GShellI> s = PackGrid(5, 1000);
    const std::vector<int> original = PackLists(*s);
    s->PackTopology();
    const size_t packedBytes = s->TopologyBytes();
    EXPECT_EQ(original, PackLists(*s));  // unpacked for a reader, the pack kept
    EXPECT_GT(s->TopologyBytes(), packedBytes);
    s->PackTopology();
    EXPECT_EQ(packedBytes, s->TopologyBytes());
    EXPECT_EQ(original, PackLists(*s));

    s->TuplesToChange()[0].color = 7;
    s->PackTopology();
    std::vector<int> changed = original;
    changed[size_t(s->FaceListLength()) + 1 + 2] = 7;  // tuple 0's colour
    EXPECT_EQ(changed, PackLists(*s));

    s->action_flags |= GShell::ActionRebuild;  // pieces waiting to be cut again read the lists
    s->PackTopology();
    EXPECT_FALSE(s->flags & GShell::TopologyPackedFlag);

    Ref<GShellI> whole(new GShellI);
    whole->SetV(s->v);
    whole->SetVertices(s->Tuples());
    whole->SetFaceList(s->Faces());
    whole->PackTopology();
    EXPECT_FALSE(whole->flags & GShell::TopologyPackedFlag);
}

// Polylines pack alike: their runs are open lines and their pieces GPolyline shells.
TEST(ShellPack, IndexedPolylinesGetTheirRunsBack)
{
    auto make = [] {
        Ref<GPolylineI> s(new GPolylineI);
        std::vector<P3> points;
        for (int i = 0; i < 12; ++i)
            points.push_back(P3(float(i % 4), float(i / 4), 0));
        s->SetV(int(points.size()), points.data());
        Array<GVertexI> tuples;
        for (int i = 0; i < 12; ++i)
            tuples.Append(GVertexI {11 - i, 0, i % 3, 0});
        s->SetVertices(tuples);
        const int runs[] = {4, 0, 1, 2, 3, 5, 4, 5, 6, 7, 8, 3, 9, 10, 11};
        s->SetFaceList(15, runs);
        s->Update();
        EXPECT_EQ(1, s->CreateSubMeshes(5));
        return s;
    };
    Ref<GPolylineI> kept = make(), packed = make();
    packed->PackTopology();
    ASSERT_TRUE(packed->flags & GShell::TopologyPackedFlag);
    EXPECT_EQ(PackWritten(*kept), PackWritten(*packed));
    EXPECT_EQ(PackLists(*kept), PackLists(*packed));
}

// The inflate standing in for zlib's: counts its calls and fails them while `failing` holds.
struct FailingInflate {
    static inline int calls = 0;
    static inline bool failing = true;
    static int Call(unsigned char* out, unsigned long* outLength, unsigned char const* in,
                    unsigned long inLength)
    {
        ++calls;
        return failing ? Z_MEM_ERROR : uncompress(out, outLength, in, inLength);
    }
    FailingInflate() : previous(PackedTopology::inflateCall)
    {
        calls = 0;
        failing = true;
        PackedTopology::inflateCall = &Call;
    }
    ~FailingInflate() { PackedTopology::inflateCall = previous; }
    decltype(PackedTopology::inflateCall) previous;
};

// A pack that cannot be read back is reported and never read as guesses: at packing, the lists
// are kept as they are; later, a reader meets no faces until the inflate works again.
TEST(ShellPack, AnUnpackThatFailsIsReportedAndNeverGuessed)
{
    MessageLog log;
    FailingInflate inflate;
    Ref<GShellI> s = PackGrid(12, 1000);
    const std::vector<int> original = PackLists(*s);

    s->PackTopology();
    EXPECT_GT(inflate.calls, 0);  // the pack is deflated, and tried
    EXPECT_FALSE(s->flags & GShell::TopologyPackedFlag);
    EXPECT_EQ(original, PackLists(*s));
    EXPECT_EQ(1, log.count("could not be read back: kept unpacked"));
    s->PackTopology();  // not tried again for the same lists
    EXPECT_EQ(1, log.count("kept unpacked"));
    EXPECT_EQ(original, PackLists(*s));

    Ref<GShellI> later = PackGrid(12, 1000);
    FailingInflate::failing = false;
    later->PackTopology();
    ASSERT_TRUE(later->flags & GShell::TopologyPackedFlag);
    FailingInflate::failing = true;
    EXPECT_EQ(0, later->Faces().getLength());
    EXPECT_EQ(0, later->Tuples().getLength());
    EXPECT_EQ(0, later->Faces().getLength());
    EXPECT_EQ(1, log.count("could not be unpacked"));
    FailingInflate::failing = false;
    EXPECT_EQ(original, PackLists(*later));
    EXPECT_FALSE(later->flags & GShell::TopologyPackedFlag);
}

// A change that meets lists it cannot unpack leaves them packed, reported once, so the faces
// come back whole once the inflate works again; from then on changes are made and kept.
TEST(ShellPack, AChangeAfterAFailedUnpackKeepsTheFaces)
{
    MessageLog log;
    FailingInflate inflate;
    FailingInflate::failing = false;
    Ref<GShellI> s = PackGrid(12, 1000);
    const std::vector<int> original = PackLists(*s);
    s->PackTopology();
    ASSERT_TRUE(s->flags & GShell::TopologyPackedFlag);

    FailingInflate::failing = true;
    EXPECT_EQ(-1, s->SetVertexI(0, GVertexI {1, 1, 1, 1}));
    s->AppendTriangle(0, 1, 2, 0, 0, true, false);
    s->FacesToChange().Append(0);
    EXPECT_TRUE(s->flags & GShell::TopologyPackedFlag);
    EXPECT_EQ(1, log.count("is left out; the faces are kept"));

    FailingInflate::failing = false;
    EXPECT_EQ(original, PackLists(*s));
    EXPECT_EQ(0, s->SetVertexI(0, GVertexI {1, 1, 1, 1}));
    s->PackTopology();
    std::vector<int> changed = original;
    const size_t tuple0 = size_t(s->FaceListLength()) + 1;
    for (size_t c = 0; c < 4; ++c)
        changed[tuple0 + c] = 1;
    EXPECT_EQ(changed, PackLists(*s));
}

// A shell drawn for the first time packs its lists plain, as they read back whatever happens;
// the fold between frames deflates them, oldest first and a budget at a time, and a shell
// destroyed while it waits leaves the chain. Every reader meets the lists as they were.
TEST(ShellPack, FirstDrawsPackPlainAndTheFoldBetweenFramesDeflates)
{
    while (GShell::FoldPackedTopologies(SIZE_MAX) > 0) {
    }
    FailingInflate inflate;  // a plain pack is read without inflating
    std::vector<Ref<GShellI>> kept, drawn;
    for (int k = 0; k < 4; ++k) {
        kept.push_back(PackGrid(12, 1000));
        drawn.push_back(PackGrid(12, 1000));
    }
    const std::vector<int> lists = PackLists(*kept[0]);
    const size_t held = drawn[0]->TopologyBytes();
    for (auto& s : drawn)
        s->PackTopology(GShell::Fold::Later);
    ASSERT_TRUE(drawn[0]->flags & GShell::TopologyPackedFlag);
    const size_t plain = drawn[0]->TopologyBytes();
    EXPECT_LT(plain * 3, held);
    EXPECT_EQ(0, inflate.calls);
    EXPECT_EQ(lists, PackLists(*drawn[0]));  // read plain, and the pack kept
    drawn[0]->PackTopology(GShell::Fold::Later);
    EXPECT_EQ(plain, drawn[0]->TopologyBytes());
    EXPECT_EQ(0, inflate.calls);

    drawn[2] = nullptr;  // destroyed while it waits
    FailingInflate::failing = false;
    EXPECT_EQ(2, GShell::FoldPackedTopologies(1));  // one shell past the budget
    EXPECT_LT(drawn[0]->TopologyBytes() * 2, plain);
    EXPECT_EQ(plain, drawn[1]->TopologyBytes());
    EXPECT_EQ(0, GShell::FoldPackedTopologies(SIZE_MAX));
    for (int k : {0, 1, 3}) {
        SCOPED_TRACE(k);
        EXPECT_LT(drawn[size_t(k)]->TopologyBytes() * 2, plain);
        EXPECT_EQ(PackLists(*kept[size_t(k)]), PackLists(*drawn[size_t(k)]));
        EXPECT_EQ(PackPick(*kept[size_t(k)], P3(2.3f, 3.6f, 0)),
                  PackPick(*drawn[size_t(k)], P3(2.3f, 3.6f, 0)));
    }
}

// A fold that does not read back keeps the plain bytes, which do, and is not tried again; a
// change of the lists packs them anew, and the new pack waits for its own fold.
TEST(ShellPack, AFoldThatDoesNotReadBackKeepsThePlainPack)
{
    while (GShell::FoldPackedTopologies(SIZE_MAX) > 0) {
    }
    MessageLog log;
    FailingInflate inflate;
    Ref<GShellI> s = PackGrid(12, 1000);
    const std::vector<int> original = PackLists(*s);
    s->PackTopology(GShell::Fold::Later);
    const size_t plain = s->TopologyBytes();
    EXPECT_EQ(0, GShell::FoldPackedTopologies(SIZE_MAX));
    EXPECT_EQ(1, inflate.calls);
    EXPECT_EQ(plain, s->TopologyBytes());
    EXPECT_TRUE(s->flags & GShell::TopologyPackedFlag);
    EXPECT_EQ(original, PackLists(*s));
    EXPECT_EQ(0, log.count("Shell:"));
    s->PackTopology(GShell::Fold::Later);
    EXPECT_EQ(0, GShell::FoldPackedTopologies(SIZE_MAX));
    EXPECT_EQ(1, inflate.calls);

    FailingInflate::failing = false;
    s->TuplesToChange()[0].color = 7;
    s->PackTopology(GShell::Fold::Later);
    EXPECT_EQ(0, GShell::FoldPackedTopologies(SIZE_MAX));
    EXPECT_LT(s->TopologyBytes() * 2, plain);
    std::vector<int> changed = original;
    changed[size_t(s->FaceListLength()) + 1 + 2] = 7;  // tuple 0's colour
    EXPECT_EQ(changed, PackLists(*s));
}

}  // namespace

namespace {

// A wavy n x n grid of quads with smooth normals (one tuple per position), cut into pieces of at
// most `limit` vertices, or left whole when limit is 0.
Ref<GShellI> SmoothGrid(int n, int limit)
{
    std::vector<P3> points;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            points.push_back(P3(float(c), float(r), 0.4f * std::sin(0.9f * float(r * n + c))));
    std::vector<int> faces;
    for (int r = 0; r + 1 < n; ++r)
        for (int c = 0; c + 1 < n; ++c) {
            const int a = r * n + c;
            faces.insert(faces.end(), {4, a, a + 1, a + n + 1, a + n});
        }
    Ref<GShellI> s(
        new GShellI(int(points.size()), points.data(), int(faces.size()), faces.data(), false));
    s->Update();
    if (limit) {
        EXPECT_EQ(1, s->CreateSubMeshes(limit));
    }
    return s;
}

// The source's float normal of each piece vertex, in piece order.
std::vector<P3> SourceNormals(GShellI& s, GSubMesh const& piece)
{
    std::vector<P3> out;
    s.RestoreVertexNormals();
    for (int i = 0; i < piece.shell->v.getLength(); ++i) {
        GVertexX x = {};
        s.GetVertexX(piece.SourceVertex(i), x);
        out.push_back(x.slot[GVertexX::NormalSlot]);
    }
    return out;
}

}  // namespace

// Pieces hold their drawing normals as 16-bit values, half the bytes of floats and each within
// half a step of 1 / 32767 of its float; the floats they stand for come back bit for bit to
// every reader that asks (a piece's normals, picking, the writer, collision), and a refill
// after a change packs them again.
TEST(ShellPieceNormals, PiecesDrawSixteenBitsAndReadersGetTheFloats)
{
    const int n = 9;
    for (int limit : {1000, 20}) {
        SCOPED_TRACE(limit);
        Ref<GShellI> whole = SmoothGrid(n, 0), cut = SmoothGrid(n, limit);
        int pieces = 0;
        for (GSubMesh* piece = cut->subMeshes.get(); piece; piece = piece->next.get(), ++pieces) {
            GShell& p = *piece->shell;
            const int count = p.v.getLength();
            ASSERT_TRUE(p.flags & GShell::NormalsPackedFlag);
            EXPECT_EQ(0, p.vn.getCapacity());
            EXPECT_EQ(size_t(count) * 6, p.drawNormals.ByteCount());
            const std::vector<P3> floats = SourceNormals(*cut, *piece);
            ASSERT_EQ(size_t(count), floats.size());
            for (int i = 0; i < count; ++i) {
                const P3 packed = p.drawNormals[i];
                const float step = 0.5f / 32767 + 1e-7f;
                EXPECT_NEAR(floats[size_t(i)].x, packed.x, step);
                EXPECT_NEAR(floats[size_t(i)].y, packed.y, step);
                EXPECT_NEAR(floats[size_t(i)].z, packed.z, step);
            }
        }
        EXPECT_EQ(limit == 20, pieces > 1);

        // Picking reads the piece's normals: the floats, as from the uncut shell (the indices
        // a hit names are the piece's own).
        for (P3 at : {P3(2.3f, 3.6f, 0), P3(6.1f, 0.7f, 0)}) {
            const std::vector<float> expected = PackPick(*whole, at), got = PackPick(*cut, at);
            ASSERT_EQ(8u, expected.size());
            ASSERT_EQ(8u, got.size());
            for (size_t k : {0, 5, 6, 7})  // distance, normal, colour, texture coordinate
                EXPECT_EQ(expected[k], got[k]) << k;
        }
        EXPECT_EQ(PackWritten(*whole), PackWritten(*cut));
        EXPECT_EQ(PackCollide(*whole), PackCollide(*cut));

        // A piece asked for its normals gives the floats, and keeps them until it is refilled.
        // The source makes its dropped normals again to give them, and lets them go again.
        cut->UpdateSubMeshVertices(0);
        ASSERT_TRUE(cut->flags & GShell::VertexNormalsReleasedFlag);
        GSubMesh& first = *cut->subMeshes;
        PointArray const given = *first.shell->GetVN();
        EXPECT_TRUE(cut->flags & GShell::VertexNormalsReleasedFlag);
        EXPECT_EQ(0, cut->vn.getLength());
        EXPECT_FALSE(first.shell->flags & GShell::NormalsPackedFlag);
        EXPECT_EQ(0, first.shell->drawNormals.getLength());
        const std::vector<P3> floats = SourceNormals(*cut, first);
        ASSERT_EQ(int(floats.size()), given.getLength());
        EXPECT_EQ(0, std::memcmp(floats.data(), given.getData(), sizeof(P3) * floats.size()));

        PointArray moved = cut->v;
        moved[n + 2].z += 1;
        cut->SetV(moved);
        cut->Update();
        cut->UpdateSubMeshVertices(0);
        for (GSubMesh* piece = cut->subMeshes.get(); piece; piece = piece->next.get()) {
            GShell& p = *piece->shell;
            ASSERT_TRUE(p.flags & GShell::NormalsPackedFlag);
            const std::vector<P3> now = SourceNormals(*cut, *piece);
            for (int i = 0; i < p.v.getLength(); ++i)
                EXPECT_NEAR(now[size_t(i)].z, p.drawNormals[i].z, 0.5f / 32767 + 1e-7f);
        }
    }
}

// A shell whose vertex data change at run time refills its pieces at every change: they keep
// float normals rather than pack them each time.
TEST(ShellPieceNormals, DynamicShellsKeepFloatNormalsInTheirPieces)
{
    Ref<GShellI> s = SmoothGrid(6, 0);
    s->MarkDynamic();
    ASSERT_EQ(1, s->CreateSubMeshes(20));
    for (GSubMesh* piece = s->subMeshes.get(); piece; piece = piece->next.get()) {
        EXPECT_FALSE(piece->shell->flags & GShell::NormalsPackedFlag);
        EXPECT_EQ(piece->shell->v.getLength(), piece->shell->vn.getLength());
    }
}

namespace {

// Normals made for the cut over more slots than the tuples name would come back fewer if made
// again from nothing: they stay as they are. Made over just those slots, they go, and come
// back the same.
TEST(ShellPieceNormals, NormalsOverMoreSlotsThanTheTuplesNameStay)
{
    Ref<GShellI> wide = SmoothGrid(6, 0);
    const int slots = wide->GetMaxI()->normal;
    wide->vn.Resize(slots + 5, true);
    ASSERT_EQ(1, wide->CreateSubMeshes(1000));
    EXPECT_FALSE(wide->flags & GShell::VertexNormalsReleasedFlag);
    ASSERT_EQ(slots + 5, wide->vn.getLength());

    Ref<GShellI> cut = SmoothGrid(6, 1000);
    ASSERT_TRUE(cut->flags & GShell::VertexNormalsReleasedFlag);
    cut->RestoreVertexNormals();
    ASSERT_EQ(slots, cut->vn.getLength());
    EXPECT_EQ(0, std::memcmp(cut->vn.getData(), wide->vn.getData(), sizeof(P3) * size_t(slots)));
}

// A shell that fits one piece is cut as the walk cuts it: the piece numbers the vertices in the
// order the runs first use them and holds just those; where that order is the shell's own, it
// takes the shell's list as it is and needs no map.
TEST(ShellPieces, AShellInOnePieceNumbersItsVerticesAsTheRunsFirstUseThem)
{
    struct Case {
        const char* name;
        int vertices;
        std::vector<int> faces;
    };
    const Case cases[] = {
        {"in order", 6, {3, 0, 1, 2, 4, 2, 1, 3, 4, 3, 4, 3, 5}},
        {"a hole", 8, {4, 0, 1, 2, 3, -3, 4, 5, 6, 3, 6, 5, 7}},
        {"a vertex never used", 5, {3, 0, 1, 2, 3, 2, 1, 3}},
        {"out of order", 5, {3, 2, 0, 1, 3, 1, 3, 4}},
        {"a vertex skipped at first", 5, {3, 0, 2, 3, 3, 3, 2, 1, 3, 1, 4, 0}},
        {"repeated corners", 4, {4, 0, 1, 1, 2, 3, 2, 3, 0}},
        {"a short run", 4, {3, 0, 1, 2, 2, 2, 3}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<P3> points;
        for (int i = 0; i < c.vertices; ++i)
            points.push_back(P3(float(i), float(i * i % 7), 0));
        Ref<GShell> s(new GShell(c.vertices, points.data(), int(c.faces.size()), c.faces.data()));
        s->Update();
        ASSERT_EQ(1, s->CreateSubMeshes(1000));
        ASSERT_TRUE(s->subMeshes);
        ASSERT_FALSE(s->subMeshes->next);
        std::vector<int> local(size_t(c.vertices), -1), used, expected;
        s->Faces().ForEachRun([&](FaceRun const& run) {
            expected.push_back(run.count);
            for (int k = 0; k < run.size; ++k) {
                int& l = local[size_t(run.index[k])];
                if (l < 0) {
                    l = int(used.size());
                    used.push_back(run.index[k]);
                }
                expected.push_back(l);
            }
        });
        GSubMesh const& piece = *s->subMeshes;
        GShell& p = *piece.shell;
        ASSERT_EQ(int(used.size()), p.v.getLength());
        bool inOrder = true;
        for (int i = 0; i < p.v.getLength(); ++i) {
            EXPECT_EQ(used[size_t(i)], piece.SourceVertex(i));
            EXPECT_EQ(points[size_t(used[size_t(i)])].y, p.v[i].y);
            inOrder = inOrder && used[size_t(i)] == i;
        }
        EXPECT_EQ(inOrder, piece.vertexMap.getLength() == 0);
        EXPECT_EQ(
            expected,
            std::vector<int>(p.Faces().getData(), p.Faces().getData() + p.Faces().getLength()));
        EXPECT_EQ(0, piece.firstFace);
        EXPECT_EQ(s->GetFaceCount() - 1, piece.lastFace);
    }
}

}  // namespace
