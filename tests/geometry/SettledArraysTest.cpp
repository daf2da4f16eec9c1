// Pieces hold their drawing arrays in blocks of the settled store, made by their cut and fitted
// to what their first draw makes: the arrays read as they were filled through every move of the
// store, a refill gives them storage of their own, and the store gives its regions back as the
// shells go.

#include "base/Ref.h"
#include "geometry/GSettledArrays.h"
#include "geometry/GShell.h"
#include "geometry/GSubMesh.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

typedef Point3<float> P3;

// A wavy n x n grid of quads, updated, cut into one piece with its triangle list made, as a
// draw leaves it before the pieces settle.
Ref<GShell> DrawnGrid(int n, float lift)
{
    std::vector<P3> points;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            points.push_back(P3(float(c), float(r), lift + 0.1f * float((r * 7 + c * 3) % 5)));
    std::vector<int> faces;
    for (int r = 0; r + 1 < n; ++r)
        for (int c = 0; c + 1 < n; ++c) {
            const int a = r * n + c;
            faces.insert(faces.end(), {4, a, a + 1, a + n + 1, a + n});
        }
    Ref<GShell> s(new GShell(n * n, points.data(), int(faces.size()), faces.data()));
    s->Update();
    if (s->CreateSubMeshes(100000) != 1)
        return Ref<GShell>();
    for (GSubMesh* piece = s->subMeshes.get(); piece; piece = piece->next.get())
        piece->shell->CreateIndexList(nullptr, D3DPT_TRIANGLELIST, false);
    return s;
}

// What a piece draws, as bytes.
std::vector<uint8_t> Drawn(GShell const& piece)
{
    std::vector<uint8_t> out;
    auto add = [&out](void const* data, size_t bytes) {
        auto p = static_cast<uint8_t const*>(data);
        out.insert(out.end(), p, p + bytes);
        out.push_back(0xA5);  // between the arrays
    };
    add(piece.v.getData(), sizeof(P3) * size_t(piece.v.getLength()));
    add(piece.vn.getData(), sizeof(P3) * size_t(piece.vn.getLength()));
    add(piece.drawNormals.getData(), sizeof(PackedNormal) * size_t(piece.drawNormals.getLength()));
    add(piece.indexList.getData(), piece.indexList.ByteCount());
    return out;
}

GShell& PieceOf(GShell& s)
{
    return *s.subMeshes->shell;
}

}  // namespace

// Shells settle, three in four go, and the next shell to settle empties the regions left
// sparse: the survivors' arrays move and read as before, and the store's regions and live bytes
// fall back as the rest go.
TEST(SettledArrays, PiecesReadTheirArraysAsFilledThroughTheStoresMoves)
{
    const size_t regionsBefore = GSettledArrays::RegionCount();
    const size_t liveBefore = GSettledArrays::LiveBytes();
    std::vector<Ref<GShell>> shells;
    std::vector<std::vector<uint8_t>> drawn;
    for (int i = 0; i < 120; ++i) {
        shells.push_back(DrawnGrid(30, float(i)));
        ASSERT_TRUE(shells.back());
        drawn.push_back(Drawn(PieceOf(*shells.back())));
        shells.back()->RelocatePieceArrays();
        GShell& piece = PieceOf(*shells.back());
        ASSERT_TRUE(piece.settledArrays);
        EXPECT_TRUE(piece.v.isBorrowed());
        EXPECT_TRUE(piece.indexList.isBorrowed());
        EXPECT_EQ(0, piece.vn.getLength());  // held packed
        EXPECT_EQ(drawn.back(), Drawn(piece));
    }
    const size_t regions = GSettledArrays::RegionCount();
    EXPECT_GE(regions, regionsBefore + 3);  // about 26 KB a shell
    EXPECT_GT(GSettledArrays::LiveBytes(), liveBefore + 120 * 26000);

    for (size_t i = 0; i < shells.size(); ++i)
        if (i % 4 != 0)
            shells[i] = Ref<GShell>();
    std::vector<P3 const*> before;
    for (size_t i = 0; i < shells.size(); i += 4)
        before.push_back(PieceOf(*shells[i]).v.getData());
    Ref<GShell> next = DrawnGrid(30, -1);
    ASSERT_TRUE(next);
    const std::vector<uint8_t> nextDrawn = Drawn(PieceOf(*next));
    next->RelocatePieceArrays();
    EXPECT_EQ(nextDrawn, Drawn(PieceOf(*next)));
    EXPECT_LT(GSettledArrays::RegionCount(), regions);
    int moved = 0;
    for (size_t i = 0; i < shells.size(); i += 4) {
        SCOPED_TRACE(i);
        GShell& piece = PieceOf(*shells[i]);
        moved += piece.v.getData() != before[i / 4];
        EXPECT_EQ(drawn[i], Drawn(piece));
        EXPECT_TRUE(piece.v.isBorrowed());
    }
    EXPECT_GT(moved, 0);

    shells.clear();
    next = Ref<GShell>();
    EXPECT_EQ(liveBefore, GSettledArrays::LiveBytes());
    EXPECT_LE(GSettledArrays::RegionCount(), regionsBefore + 1);
}

// A settled piece refilled (its shell's positions changed) takes storage of its own for its
// arrays and gives its block back; the block went as the piece's arrays read the new values.
TEST(SettledArrays, ARefilledPieceGivesItsBlockBack)
{
    const size_t live = GSettledArrays::LiveBytes();
    Ref<GShell> s = DrawnGrid(12, 0);
    ASSERT_TRUE(s);
    s->RelocatePieceArrays();
    GShell& piece = PieceOf(*s);
    ASSERT_TRUE(piece.settledArrays);
    EXPECT_GT(GSettledArrays::LiveBytes(), live);

    PointArray moved = s->v;
    moved[5].z += 1;
    s->SetV(moved);
    s->Update();
    s->UpdateSubMeshVertices(0);
    EXPECT_FALSE(piece.settledArrays);
    EXPECT_FALSE(piece.v.isBorrowed());
    EXPECT_FALSE(piece.indexList.isBorrowed());
    EXPECT_EQ(live, GSettledArrays::LiveBytes());
    int found = 0;
    for (int i = 0; i < piece.v.getLength(); ++i)
        found += std::memcmp(&piece.v[i], &moved[5], sizeof(P3)) == 0;
    EXPECT_EQ(1, found);
    ASSERT_GT(piece.indexList.getCount(), 0);
}

// A piece's block is made by its cut, with room for the triangle list its first draw makes: a
// draw that lists them settles nothing more, one that draws without the list leaves the piece
// a block of its arrays' own size.
TEST(SettledArrays, TheCutsBlockFitsWhatTheFirstDrawMakes)
{
    for (const bool listed : {true, false}) {
        SCOPED_TRACE(listed ? "listed" : "drawn without the list");
        const size_t live = GSettledArrays::LiveBytes();
        std::vector<P3> points;
        std::vector<int> faces;
        const int n = 12;
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
                points.push_back(P3(float(c), float(r), 0.1f * float((r + c) % 3)));
        for (int r = 0; r + 1 < n; ++r)
            for (int c = 0; c + 1 < n; ++c)
                faces.insert(faces.end(),
                             {4, r * n + c, r * n + c + 1, r * n + c + n + 1, r * n + c + n});
        Ref<GShell> s(new GShell(n * n, points.data(), int(faces.size()), faces.data()));
        s->Update();
        ASSERT_EQ(1, s->CreateSubMeshes(100000));
        GShell& piece = PieceOf(*s);
        ASSERT_TRUE(piece.settledArrays);
        EXPECT_TRUE(piece.HoldsSettled(piece.v.getData()));
        EXPECT_TRUE(piece.HoldsSettled(piece.drawNormals.getData()));
        const size_t cut = GSettledArrays::LiveBytes();
        EXPECT_GT(cut, live + sizeof(uint16_t) * 6 * (n - 1) * (n - 1));  // the list's room too
        if (listed)
            piece.CreateIndexList(nullptr, D3DPT_TRIANGLELIST, false);
        const std::vector<uint8_t> drawn = Drawn(piece);
        P3 const* positions = piece.v.getData();
        s->RelocatePieceArrays();
        EXPECT_EQ(drawn, Drawn(piece));
        EXPECT_TRUE(piece.HoldsSettled(piece.v.getData()));
        if (listed) {
            EXPECT_EQ(positions, piece.v.getData());
            EXPECT_EQ(cut, GSettledArrays::LiveBytes());
            EXPECT_TRUE(piece.HoldsSettled(piece.indexList.getData()));
            EXPECT_EQ(6 * (n - 1) * (n - 1), piece.indexList.getCount());
        } else {
            // The list's room, as the block rounds it, given back.
            const size_t room =
                (sizeof(uint16_t) * 6 * (n - 1) * (n - 1) + GSettledArrays::align - 1) /
                GSettledArrays::align * GSettledArrays::align;
            EXPECT_EQ(cut - room, GSettledArrays::LiveBytes());
        }
        s = Ref<GShell>();
        EXPECT_EQ(live, GSettledArrays::LiveBytes());
    }
}
