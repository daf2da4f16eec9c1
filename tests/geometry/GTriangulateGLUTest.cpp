#include "geometry/GTriangulateGLU.h"
#include "geometry/GTriangulationBudget.h"

#include "base/Ref.h"
#include "geometry/GShell.h"
#include "geometry/GShellI.h"
#include "support/FaceLists.h"
#include "support/LargeFaces.h"
#include "support/WarningLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

typedef Point3<float> P3;

// n corners alternating between radius 1 and 0.6 about (cx, cy), in the plane z = 5.
std::vector<P3> Spikes(int n, float cx, float cy)
{
    std::vector<P3> p;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n, r = i % 2 ? 0.6 : 1.0;
        p.push_back(P3(cx + float(r * std::cos(a)), cy + float(r * std::sin(a)), 5));
    }
    return p;
}

// The comb of n corners (largefaces::Comb) about (cx, cy) in the plane z = 5.
std::vector<P3> Comb(int n, bool turned, float cx, float cy)
{
    std::vector<P3> p;
    for (auto const& [x, y] : largefaces::Comb(n, turned))
        p.push_back(P3(cx + float(x), cy + float(y), 5));
    return p;
}

// Twice the signed area of the polygon in the xy plane.
double TwiceArea(std::vector<P3> const& p)
{
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        P3 const& u = p[i];
        P3 const& v = p[(i + 1) % p.size()];
        a += double(u.x) * v.y - double(v.x) * u.y;
    }
    return a;
}

// The area the triangles of `out` from triangle `first` on cover in the xy plane, each counted
// whole.
double TriangleArea(GFaceList const& out, PointArray const& points, int first = 0)
{
    double area = 0;
    for (int t = 4 * first; t + 3 < out.getLength(); t += 4) {
        const int* c = out.getData() + t + 1;
        const P3 u = points[c[1]] - points[c[0]], v = points[c[2]] - points[c[0]];
        area += std::fabs(double(u.x) * v.y - double(u.y) * v.x) / 2;
    }
    return area;
}

PointArray Points(std::vector<P3> const& p)
{
    PointArray a;
    a.Append(int(p.size()), p.data());
    return a;
}

}  // namespace

TEST(GTriangulateGLU, ConvexQuadAndShortFaces)
{
    PointArray points = Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    GFaceList in = FaceList({4, 0, 1, 2, 3, 2, 0, 1, 4, 0, 1, 2, 3});
    GFaceList out;
    IntArray faces;
    EXPECT_EQ(0, tesselateFaceList(in, points, nullptr, out, &faces, nullptr));
    ASSERT_EQ(16, out.getLength());
    EXPECT_EQ((std::vector<int> {0, 0, 2, 2}),
              std::vector<int>(faces.getData(), faces.getData() + 4));
    EXPECT_EQ(4, points.getLength());
}

TEST(GTriangulateGLU, RepeatedCornersAndMappedIndices)
{
    // The repeated corner never reaches the tessellator; a map redirects positions.
    PointArray points = Points({{5, 5, 5}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    IntArray map;
    for (int i : {1, 2, 2, 3})
        map.Append(i);
    GFaceList in = FaceList({4, 0, 1, 2, 3});
    GFaceList out;
    EXPECT_EQ(0, tesselateFaceList(in, points, &map, out, nullptr, nullptr));
    ASSERT_EQ(4, out.getLength());
    for (int k = 1; k < 4; ++k)
        EXPECT_NE(2, out[k]);
}

TEST(GTriangulateGLU, SelfIntersectionInterpolatesShellAttributes)
{
    // A bow tie: its edges cross at (0.5, 0.5).
    std::vector<P3> p = {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}};
    std::vector<int> faces = {4, 0, 1, 2, 3};
    GShell* s = new GShell(4, p.data(), 5, faces.data());
    s->AddRef();
    std::vector<P3> colours = {{1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 1}};
    s->SetVC(4, colours.data());
    s->SetVP(0, 4, p.data(), 2);
    GFaceList out;
    IntArray newToOld;
    EXPECT_EQ(0, tesselateFaceList(s->HeldFaces(), s->v, nullptr, out, &newToOld, s));
    EXPECT_EQ(2, out.getLength() / 4);
    ASSERT_EQ(5, s->GetVertexCnt());
    EXPECT_NEAR(0.5f, s->v[4].x, 1e-5f);
    EXPECT_NEAR(0.5f, s->v[4].y, 1e-5f);
    EXPECT_NEAR(0.5f, s->vc[4].x, 1e-5f);
    EXPECT_NEAR(0.5f, s->vc[4].z, 1e-5f);
    EXPECT_NEAR(0.5f, s->vp[0][4].x, 1e-5f);
    s->Release();
}

// A non-convex face that would hold the tessellator for seconds (its sweep searches the many
// spikes open at every corner) is cut as a fan at once, without its hole, and reported once; the
// small concave face after it still goes through the tessellator.
TEST(GTriangulateGLU, AFaceOfTooManyCornersIsFannedAndReported)
{
    const int n = 40000;
    std::vector<P3> star;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double r = i % 2 ? 0.6 : 1.0;  // spikes: many edges cross every sweep line
        star.push_back(P3(float(r * std::cos(a)), float(r * std::sin(a)), 0));
    }
    // An L of six corners after it, of area 4: a fan from its first corner would cover 6.
    for (P3 p : {P3(5, 1, 0), P3(4, 1, 0), P3(4, 3, 0), P3(3, 3, 0), P3(3, 0, 0), P3(5, 0, 0)})
        star.push_back(p);
    // A hole in the middle of the star: a fan cannot keep it.
    for (P3 p : {P3(-0.1f, -0.1f, 0), P3(0.1f, -0.1f, 0), P3(0, 0.1f, 0)})
        star.push_back(p);
    PointArray points = Points(star);
    std::vector<int> list = {n};
    for (int i = 0; i < n; ++i)
        list.push_back(i);
    list.insert(list.end(), {-3, n + 6, n + 7, n + 8});  // the hole
    list.insert(list.end(), {6, n, n + 1, n + 2, n + 3, n + 4, n + 5});
    GFaceList in;
    in.Append(int(list.size()), list.data());

    WarningLog log;
    GFaceList out;
    IntArray faces;
    EXPECT_EQ(0, tesselateFaceList(in, points, nullptr, out, &faces, nullptr));

    ASSERT_EQ(faces.getLength(), (n - 2) + 4);
    ASSERT_EQ(out.getLength(), 4 * faces.getLength());
    for (int t = 0; t < n - 2; ++t) {
        ASSERT_EQ(faces[t], 0);
        ASSERT_EQ((std::vector<int>(out.getData() + 4 * t, out.getData() + 4 * t + 4)),
                  (std::vector<int> {3, 0, t + 1, t + 2}));
    }
    // The L is tessellated: its triangles cover its area and no more.
    for (int t = n - 2; t < faces.getLength(); ++t)
        EXPECT_EQ(faces[t], 1);
    EXPECT_NEAR(TriangleArea(out, points, n - 2), 4, 1e-4);
    EXPECT_EQ(log.warnings.size(), 1u);
    EXPECT_TRUE(log.said("Non-convex face of 40003 corners drawn as a fan from its first corner, "
                         "without its holes: it would hold the tessellator"));
}

// A simple concave face of 5,000 spikes is within the tessellator's work bound: drawn exactly,
// its triangles covering its area and no more, without a warning.
TEST(GTriangulateGLU, ALargeSimpleConcaveFaceIsTessellatedExactly)
{
    const int n = 5000;
    std::vector<P3> spikes = Spikes(n, 30, -20);
    PointArray points = Points(spikes);
    std::vector<int> list = {n};
    for (int i = 0; i < n; ++i)
        list.push_back(i);
    GFaceList in;
    in.Append(int(list.size()), list.data());

    WarningLog log;
    GFaceList out;
    IntArray faces;
    EXPECT_EQ(0, tesselateFaceList(in, points, nullptr, out, &faces, nullptr));
    EXPECT_EQ(n - 2, faces.getLength());
    EXPECT_EQ(n, points.getLength());  // no corner made
    const double area = TwiceArea(spikes) / 2;
    EXPECT_NEAR(TriangleArea(out, points), area, 1e-6 * area);
    EXPECT_TRUE(log.warnings.empty());
}

// A face that crosses itself costs the tessellator the square of its crossings and more (4,000
// corners took minutes): past a small size it is fanned at once, reported once for the call,
// while a small bow tie still meets the tessellator and gets its crossing corner.
TEST(GTriangulateGLU, ALargeFaceThatCrossesItselfIsFannedAndReported)
{
    const int n = 4000;
    std::vector<P3> p;
    unsigned seed = 12345;
    for (int i = 0; i < n; ++i) {  // a random walk over a square: it crosses itself everywhere
        seed = seed * 1103515245u + 12345u;
        const float x = float((seed >> 8) % 1000) / 100;
        seed = seed * 1103515245u + 12345u;
        p.push_back(P3(x, float((seed >> 8) % 1000) / 100, -3));
    }
    for (P3 q : {P3(0, 0, 0), P3(1, 1, 0), P3(1, 0, 0), P3(0, 1, 0)})
        p.push_back(q + P3(20, 20, 0));
    PointArray points = Points(p);
    std::vector<int> list;
    for (int copy = 0; copy < 2; ++copy) {
        list.push_back(n);
        for (int i = 0; i < n; ++i)
            list.push_back(i);
    }
    list.insert(list.end(), {4, n, n + 1, n + 2, n + 3});
    GFaceList in;
    in.Append(int(list.size()), list.data());

    WarningLog log;
    GFaceList out;
    IntArray faces;
    EXPECT_EQ(0, tesselateFaceList(in, points, nullptr, out, &faces, nullptr));
    ASSERT_EQ(2 * (n - 2) + 2, faces.getLength());
    for (int t = 0; t < 2 * (n - 2); ++t) {
        const int k = t % (n - 2);
        ASSERT_EQ(faces[t], t / (n - 2));
        ASSERT_EQ((std::vector<int>(out.getData() + 4 * t, out.getData() + 4 * t + 4)),
                  (std::vector<int> {3, 0, k + 1, k + 2}));
    }
    EXPECT_EQ(2, faces[2 * (n - 2)]);
    EXPECT_EQ(n + 5, points.getLength());  // the bow tie's crossing
    EXPECT_EQ(log.warnings.size(), 1u);
    EXPECT_TRUE(log.said("Non-convex face of 4000 corners drawn as a fan from its first corner "
                         "(and 1 more such faces): it crosses itself"));
}

// A keyhole: an outer star of n corners (radius 3 and 2.6, counter-clockwise) back to its first
// corner, then a circle of n corners of radius 1, clockwise from (1, 0), back to its own first
// corner: one run of 2n + 2 corners whose bridge runs there and back. The tessellator merges the
// bridge's repeated corners through the combine callback; the triangles of a plain shell and of
// an indexed one (whose tuples address the positions) cover the ring exactly.
TEST(GTriangulateGLU, AKeyholeFaceCoversItsRing)
{
    for (int n : {40, 180}) {
        std::vector<P3> p;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / n, r = i % 2 ? 2.6 : 3.0;
            p.push_back(P3(7 + float(r * std::cos(a)), -4 + float(r * std::sin(a)), 5));
        }
        for (int i = 0; i < n; ++i) {
            const double a = -2 * M_PI * i / n;
            p.push_back(P3(7 + float(std::cos(a)), -4 + float(std::sin(a)), 5));
        }
        const double ring =
            TwiceArea({p.begin(), p.begin() + n}) / 2 + TwiceArea({p.begin() + n, p.end()}) / 2;
        std::vector<int> list = {2 * n + 2};
        for (int i = 0; i <= n; ++i)
            list.push_back(i % n);
        for (int i = 0; i <= n; ++i)
            list.push_back(n + i % n);

        Ref<GShell> plain(new GShell(2 * n, p.data(), int(list.size()), list.data()));
        plain->Triangulate();
        EXPECT_EQ(2 * n, plain->GetFaceCount()) << n;
        EXPECT_NEAR(TriangleArea(plain->Faces(), plain->v), ring, 1e-5 * ring) << n;

        for (bool perFace : {false, true}) {
            Ref<GShellI> indexed(
                new GShellI(2 * n, p.data(), int(list.size()), list.data(), perFace));
            indexed->Triangulate();
            PointArray at;
            for (int t = 0; t < indexed->TupleCount(); ++t) {
                Point3<float> const* q = indexed->TuplePosition(t);
                ASSERT_TRUE(q) << n << " tuple " << t;
                at.Append(*q);
            }
            EXPECT_EQ(2 * n, indexed->GetFaceCount()) << n;
            EXPECT_NEAR(TriangleArea(indexed->Faces(), at), ring, 1e-5 * ring) << n << perFace;
        }
    }
}

// The tessellator walks a face's whole loop of edges at every corner where a comb's outline turns
// back along its sweep: the comb whose teeth stand side by side along the sweep would hold it for
// a minute at 60,000 corners, though few of its edges are open at once. Both ways round, the
// comb of 60,000 corners costs about what the fan does; one of 2,002 corners is tessellated
// exactly. Along the sweep the bound lies at about 16,000 corners: a comb of 17,002 is fanned
// too, at the cost of its fan, whichever way round it runs and in whichever plane.
TEST(GTriangulateGLU, AFaceIsBoundedByTheTessellatorsWorkAtItsTurns)
{
    auto draw = [](std::vector<P3> const& corners, GFaceList& out, PointArray& points) {
        points = Points(corners);
        std::vector<int> list = {int(corners.size())};
        for (int i = 0; i < int(corners.size()); ++i)
            list.push_back(i);
        GFaceList in;
        in.Append(int(list.size()), list.data());
        const int64_t before = GTriangulateGLU::CountedWork();
        EXPECT_EQ(0, tesselateFaceList(in, points, nullptr, out, nullptr, nullptr));
        return GTriangulateGLU::CountedWork() - before;
    };
    int64_t cost[2] = {0, 0};
    for (bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "turned" : "along the sweep");
        WarningLog log;
        GFaceList out;
        PointArray points;
        cost[turned] = draw(Comb(60002, turned, -40, 12), out, points);
        EXPECT_EQ(60000, out.getLength() / 4);
        EXPECT_EQ(1u, log.warnings.size());
        EXPECT_TRUE(log.said("Non-convex face of 60002 corners drawn as a fan from its first "
                             "corner: it would hold the tessellator"));

        log.warnings.clear();
        const std::vector<P3> small = Comb(2002, turned, -40, 12);
        draw(small, out, points);
        EXPECT_EQ(2000, out.getLength() / 4);
        EXPECT_NEAR(TriangleArea(out, points), std::fabs(TwiceArea(small)) / 2, 1e-6);
        EXPECT_TRUE(log.warnings.empty());
    }
    EXPECT_LE(cost[0], 3 * cost[1]);

    // Mirrored, its teeth hang down and it runs clockwise, which the tessellator turns back; stood
    // in the yz plane, it is swept along y.
    const std::vector<P3> comb = Comb(17002, false, -40, 12);
    std::vector<P3> mirrored = comb, standing;
    for (P3& p : mirrored)
        p.y = 24 - p.y;
    for (P3 const& p : comb)
        standing.push_back(P3(p.z, p.x, p.y));
    for (auto const& [name, face] :
         {std::make_pair("as it is", comb), std::make_pair("mirrored", mirrored),
          std::make_pair("in the yz plane", standing)}) {
        SCOPED_TRACE(name);
        WarningLog log;
        GFaceList out;
        PointArray points;
        const int64_t past = draw(face, out, points);
        EXPECT_EQ(17000, out.getLength() / 4);
        EXPECT_TRUE(log.said("Non-convex face of 17002 corners drawn as a fan from its first "
                             "corner: it would hold the tessellator"));
        EXPECT_LE(past, cost[0]);
    }
}

// Large simple faces that the tessellator takes in well under a second are tessellated, not
// fanned: plates of 2,500 and 4,096 holes reached by zero-width bridges, stars, coastlines, and a
// comb whose teeth lie across the sweep, larger than the one along it that is fanned. Their
// triangles cover each face's area and no more, without a warning.
TEST(GTriangulateGLU, LargeFacesTheTessellatorTakesQuicklyAreTessellated)
{
    struct Case {
        const char* name;
        largefaces::Contour contour;
        size_t corners;
    };
    const Case cases[] = {
        {"plate of 2,500 holes", largefaces::Plate(50), 12604},
        {"plate of 4,096 holes", largefaces::Plate(64), 20612},
        {"star", largefaces::Star(9998), 9998},
        {"star of 14,000 corners", largefaces::Star(14000), 14000},
        {"coastline", largefaces::Coast(10000), 10000},
        {"coastline of 18,000 corners", largefaces::Coast(18000), 18000},
        {"comb of 24,002 corners, its teeth across the sweep", largefaces::Comb(24002, true),
         24002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.corners, c.contour.size());
        std::vector<P3> corners;
        for (auto const& [x, y] : c.contour)
            corners.push_back(P3(float(3 + 2 * x), float(-7 + 2 * y), 5));
        PointArray points = Points(corners);
        std::vector<int> list = {int(corners.size())};
        for (int i = 0; i < int(corners.size()); ++i)
            list.push_back(i);
        GFaceList in;
        in.Append(int(list.size()), list.data());
        WarningLog log;
        GFaceList out;
        EXPECT_EQ(0, tesselateFaceList(in, points, nullptr, out, nullptr, nullptr));
        EXPECT_TRUE(log.warnings.empty()) << log.warnings[0];
        const double area = std::fabs(TwiceArea(corners)) / 2;
        EXPECT_NEAR(TriangleArea(out, points), area, 1e-5 * area);
    }
}

namespace {

// The face list of `contours` one after another, each listed `copies` times, over their corners
// placed one after another.
struct FaceSetOf {
    std::vector<P3> corners;
    std::vector<int> list;
    std::vector<int> firstOf;  // per contour, its first corner

    FaceSetOf(std::vector<largefaces::Contour> const& contours, int copies, float cx, float cy)
    {
        for (auto const& c : contours) {
            firstOf.push_back(int(corners.size()));
            for (auto const& [x, y] : c)
                corners.push_back(P3(cx + float(x), cy + float(y), 5));
            for (int copy = 0; copy < copies; ++copy) {
                list.push_back(int(c.size()));
                for (int i = 0; i < int(c.size()); ++i)
                    list.push_back(firstOf.back() + i);
            }
        }
    }
    // Triangulates the faces as a face set's build does; answers the work counted for them.
    int64_t Build(Ref<GShell>& shell) const
    {
        shell = new GShell(int(corners.size()), corners.data(), int(list.size()), list.data());
        const int64_t before = GTriangulateGLU::CountedWork();
        shell->Triangulate();
        return GTriangulateGLU::CountedWork() - before;
    }
};

}  // namespace

// The faces of one geometry share about a second of the tessellator's work beyond their corners:
// a comb of 12,002 corners listed 16 times (one face the tessellator takes in well under a
// second, sixteen of them many seconds) is tessellated once and fanned fifteen times, said once,
// for the bound and what the corners and sweeps of the sixteen cost.
TEST(GTriangulateGLU, TheCostlyFacesOfOneGeometryShareOneBound)
{
    const largefaces::Contour comb = largefaces::Comb(12002, false);
    WarningLog log;
    Ref<GShell> shell;
    const int64_t together = FaceSetOf({comb}, 16, 20, -30).Build(shell);
    ASSERT_EQ(16 * 12000, shell->GetFaceCount());
    EXPECT_LE(together,
              GTriangulateGLU::maxGeometryWork +
                  16 * 2 * GTriangulateGLU::cornerWork * int64_t(comb.size()));
    EXPECT_EQ(1u, log.warnings.size());
    EXPECT_TRUE(log.said("Non-convex face of 12002 corners drawn as a fan from its first corner "
                         "(and 14 more such faces): with the faces of this geometry before it, it "
                         "would hold the tessellator for more than about a second"));
    // The first comb covers its area exactly; every later one is its fan.
    GFaceList const& out = shell->Faces();
    PointArray const& at = shell->v;
    GFaceList first;
    first.Append(4 * 12000, out.getData());
    EXPECT_NEAR(TriangleArea(first, at), std::fabs(largefaces::TwiceArea(comb)) / 2, 1e-5);
    for (int t = 12000; t < 16 * 12000; ++t) {
        const int k = t % 12000;
        ASSERT_EQ((std::vector<int>(out.getData() + 4 * t, out.getData() + 4 * t + 4)),
                  (std::vector<int> {3, 0, k + 1, k + 2}))
            << t;
    }
}

// Faces that cost the tessellator no more than their corners do are never fanned for the bound:
// a mesh of 4,200 concave faces of 128 corners and 300 of 200 (the 128-corner faces alone
// foreseen at more than the bound, were each counted at its most), then a costly star of 5,000
// corners, which the bound still has room for, is tessellated whole, without a warning.
TEST(GTriangulateGLU, AMeshOfOrdinaryConcaveFacesIsTessellatedWhole)
{
    std::vector<largefaces::Contour> faces;
    auto placed = [](largefaces::Contour c, int k) {
        for (auto& [x, y] : c)
            x = x * 0.01 + (k % 100) * 0.025, y = y * 0.01 + (k / 100) * 0.025;
        return c;
    };
    largefaces::Contour band;  // a C of 128 corners
    for (int i = 0; i < 128; ++i) {
        const int k = i < 64 ? i : 127 - i;
        const double a = 1.8 * M_PI * k / 63, r = i < 64 ? 1.0 : 0.7;
        band.push_back({r * std::cos(a), r * std::sin(a)});
    }
    for (int k = 0; k < 4200; ++k)
        faces.push_back(placed(k % 2 ? band : largefaces::Star(128), k));
    for (int k = 4200; k < 4500; ++k)
        faces.push_back(placed(largefaces::Star(200), k));
    ASSERT_GT(4200 * (GTriangulateGLU::cornerWork + GTriangulateGLU::walkWork * 128) * 128,
              GTriangulateGLU::maxGeometryWork);
    faces.push_back(largefaces::Star(5000));
    const FaceSetOf mesh(faces, 1, -15, 40);

    WarningLog log;
    Ref<GShell> shell;
    mesh.Build(shell);
    EXPECT_TRUE(log.warnings.empty()) << log.warnings[0];
    EXPECT_EQ(4200 * 126 + 300 * 198 + 4998, shell->GetFaceCount());
    double area = 0;
    for (auto const& c : faces)
        area += std::fabs(largefaces::TwiceArea(c)) / 2;
    EXPECT_NEAR(TriangleArea(shell->Faces(), shell->v), area, 1e-5 * area);
}

// A band wound 400 times as a spiral and a comb whose teeth vary in length are bounded like the
// other classes: at about a second of the tessellator's work they are tessellated exactly, and
// one step past it fanned for the cost of their sweep and fan, said once.
TEST(GTriangulateGLU, SpiralsAndUnevenCombsAreBoundedByTheirWork)
{
    struct Case {
        const char* name;
        largefaces::Contour contour;
        bool fanned;
    };
    const Case cases[] = {
        {"spiral of 400 turns, 24,000 corners", largefaces::Spiral(24000, 400), false},
        {"spiral of 400 turns, 48,000 corners", largefaces::Spiral(48000, 400), true},
        {"spiral of 400 turns, 80,000 corners", largefaces::Spiral(80000, 400), true},
        {"uneven comb of 8,002 corners", largefaces::UnevenComb(8002), false},
        {"uneven comb of 16,402 corners", largefaces::UnevenComb(16402), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FaceSetOf face({c.contour}, 1, -6, 9);
        WarningLog log;
        Ref<GShell> shell;
        const int64_t work = face.Build(shell);
        const int64_t corners = int64_t(c.contour.size());
        EXPECT_EQ(corners - 2, shell->GetFaceCount());
        EXPECT_LE(work, GTriangulateGLU::maxTessellatorWork);
        if (c.fanned) {
            EXPECT_LE(work, 64 * corners);
            EXPECT_EQ(1u, log.warnings.size());
            EXPECT_TRUE(log.said("drawn as a fan from its first corner: it would hold the "
                                 "tessellator for more than about a second"));
        } else {
            EXPECT_TRUE(log.warnings.empty());
            const double area = std::fabs(largefaces::TwiceArea(c.contour)) / 2;
            EXPECT_NEAR(TriangleArea(shell->Faces(), shell->v), area, 1e-5 * area);
        }
    }
}

// A budget in force on the thread bounds the costly faces of every geometry built while it lives,
// beside each geometry's own bound: a comb that fits what is left is tessellated and what it
// costs beyond its corners is taken; one that does not is fanned, said once until the next load,
// not again in a later frame; faces that cost no more than their corners never draw on it.
TEST(GTriangulateGLU, ABudgetInForceIsSharedByTheCostlyFacesOfEveryGeometry)
{
    const largefaces::Contour comb = largefaces::Comb(2002, false);
    const FaceSetOf one({comb}, 1, 3, -4);
    std::vector<largefaces::Contour> stars(200, largefaces::Star(128));
    const FaceSetOf ordinary(stars, 1, -2, 7);
    GTriangulationBudget budget;
    budget.StartLoad();
    {
        Ref<GShell> shell;
        one.Build(shell);
    }
    const int64_t beyond = GTriangulationBudget::loadWork - budget.Left();
    ASSERT_GT(beyond, GTriangulateGLU::cornerWork * int64_t(comb.size()));  // a costly face
    budget.loadGives = 2 * beyond + beyond / 2;
    budget.frameGives = beyond + beyond / 2;
    budget.StartLoad();
    WarningLog log;
    auto fanned = [&](FaceSetOf const& faces) {
        Ref<GShell> shell;
        faces.Build(shell);
        return log.warnings.size();
    };
    EXPECT_EQ(0u, fanned(one));
    EXPECT_EQ(0u, fanned(ordinary));
    EXPECT_EQ(0u, fanned(one));
    EXPECT_EQ(budget.loadGives - 2 * beyond, budget.Left());
    EXPECT_EQ(1u, fanned(one));
    EXPECT_TRUE(log.said("Non-convex face of 2002 corners drawn as a fan from its first corner: "
                         "with the costly faces built before it while the world loads"));
    EXPECT_EQ(1u, fanned(one));
    EXPECT_EQ(1u, fanned(ordinary));
    EXPECT_EQ(budget.loadGives - 2 * beyond, budget.Left());

    budget.StartFrame();  // the same world's next frame: one comb, and nothing more said
    EXPECT_EQ(1u, fanned(one));
    EXPECT_EQ(1u, fanned(one));
    EXPECT_EQ(budget.frameGives - beyond, budget.Left());
    budget.StartLoad();  // a new world: said again
    budget.Take(budget.Left());
    EXPECT_EQ(2u, fanned(one));
}
