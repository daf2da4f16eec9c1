// The triangles of the triangle-set nodes: triples, strips and fans from counts or index lists,
// with their face and colour numbers and the warnings about bad data.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/GReporter.h"
#include "nodes/shape/TriangleFaces.h"
#include "support/MessageLists.h"

namespace {

// "a b c/colour" for each triangle; face numbers are checked to count up from 0.
std::string listed(const std::vector<GTriangle>& triangles)
{
    // Joins the triangles with " | " into one string, so a row can state order, corners and colour
    // together: two triples read "0 1 2/0 | 3 4 5/1".
    std::string s;
    for (size_t i = 0; i < triangles.size(); ++i) {
        const GTriangle& t = triangles[i];
        EXPECT_EQ(t.face, int(i));
        s += (i ? " | " : "") + std::to_string(t.a) + " " + std::to_string(t.b) + " " +
            std::to_string(t.c) + "/" + std::to_string(t.colour);
    }
    return s;
}

using Former = void (*)(const int32_t*, int, int, std::vector<GTriangle>&, GReporter*);

// One table row. Here `warnings` holds parts of the expected messages in the order they are sent,
// and their number must match exactly, so an empty list also demands silence.
struct Case {
    const char* name;
    Former form;
    std::vector<int32_t> values;  // counts or index list
    int points;
    const char* triangles;
    std::vector<std::string> warnings;
};

}  // namespace

TEST(TriangleFaces, TriplesFromTheCoordinateOrder)
{
    WarningList log;
    std::vector<GTriangle> out;
    // Seven points hold two whole triples; the seventh is left over, and the warning names 9, the
    // next multiple of three. In a plain set the colour number equals the face number.
    TrianglesOfSet(7, out, &log);
    EXPECT_EQ(listed(out), "0 1 2/0 | 3 4 5/1");
    ASSERT_EQ(log.warnings.size(), 1u);
    EXPECT_NE(log.warnings[0].find("TriangleSet: to few vertexs 7 Required:9"), std::string::npos);
    // Both lists are emptied so that the two triangles and the silence below can only come from
    // the second call.
    out.clear();
    log.warnings.clear();
    TrianglesOfSet(6, out, &log);
    EXPECT_EQ(out.size(), 2u);
    EXPECT_TRUE(log.warnings.empty());
}

// Runs given by counts take their points one after another. A strip count below 3 uses up neither
// points nor a colour number: {2, 3} over 3 points gives "0 1 2/0". A count that reaches past the
// points ends the work, so in {3, 2147483647, 3} the last 3 is not formed although three points
// remain, and the sum of start and count must not overflow an int.
TEST(TriangleFaces, CountedAndIndexedRuns)
{
    // Odd triangles of a strip swap their last two corners to keep the winding: 0 1 2, then 1 3 2,
    // then 2 3 4. In indexed triples, -1 or a bad third index drops the corners gathered so far.
    // Indexed strips and fans skip a bad value and go on with the run, so after a bad centre the
    // next good index becomes the centre. A run of two entries makes no triangle but still takes a
    // colour number, while separators with nothing between them take none.
    const Case cases[] = {
        {"strips 4 3", TrianglesOfStrips, {4, 3}, 7, "0 1 2/0 | 1 3 2/0 | 4 5 6/1", {}},
        {"strip 5", TrianglesOfStrips, {5}, 5, "0 1 2/0 | 1 3 2/0 | 2 3 4/0", {}},
        {"short strip skipped",
         TrianglesOfStrips,
         {2, 3},
         3,
         "0 1 2/0",
         {"TriangleStripSet: to few vertexs 2 Required:3"}},
        {"strip past the points",
         TrianglesOfStrips,
         {3, 4},
         6,
         "0 1 2/0",
         {"TriangleStripSet: more vertexs in stripCount than in coord field"}},
        {"strips over two points",
         TrianglesOfStrips,
         {3, 4},
         2,
         "",
         {"TriangleStripSet: to few vertexs 3 Required:3",
          "TriangleStripSet: to few vertexs 4 Required:3"}},
        {"strip count at the int32 limit",
         TrianglesOfStrips,
         {3, 2147483647, 3},
         6,
         "0 1 2/0",
         {"TriangleStripSet: more vertexs in stripCount than in coord field"}},
        {"fan count at the int32 limit",
         TrianglesOfFans,
         {2147483647},
         3,
         "",
         {"TriangleFanSet: more vertexs in fanCount than in coord field"}},
        {"fan 5", TrianglesOfFans, {5}, 5, "0 1 2/0 | 0 2 3/0 | 0 3 4/0", {}},
        {"fans 3 4", TrianglesOfFans, {3, 4}, 7, "0 1 2/0 | 3 4 5/1 | 3 5 6/1", {}},
        {"fan over two points",
         TrianglesOfFans,
         {3},
         2,
         "",
         {"TriangleFanSet: more vertexs in fanCount than in coord field"}},
        {"indexed triples", TrianglesOfIndexedSet, {0, 1, 2, 3, 4, 5}, 6, "0 1 2/0 | 3 4 5/1", {}},
        {"indexed leftovers", TrianglesOfIndexedSet, {0, 1, 2, 3, 4}, 6, "0 1 2/0", {}},
        {"indexed separator", TrianglesOfIndexedSet, {0, 1, -1, 2, 3, 4}, 6, "2 3 4/0", {}},
        {"indexed leading separator", TrianglesOfIndexedSet, {0, -1, 1, 2, 3}, 6, "1 2 3/0", {}},
        {"indexed out of range first",
         TrianglesOfIndexedSet,
         {9, 0, 1, 2},
         5,
         "0 1 2/0",
         {"IndexedTriangleSet: index value 9 at list position 0 exceedes max number of "
          "coordinates 5"}},
        {"indexed out of range third",
         TrianglesOfIndexedSet,
         {0, 1, 7, 2, 3, 4},
         5,
         "2 3 4/0",
         {"IndexedTriangleSet: index value 7 at list position 2 exceedes max number of "
          "coordinates 5",
          "IndexedTriangleSet: index value 7 at list position 2 exceedes max number of "
          "coordinates 5"}},
        {"indexed strips",
         TrianglesOfIndexedStrips,
         {0, 1, 2, 3, -1, 4, 5, 6},
         7,
         "0 1 2/0 | 1 3 2/0 | 4 5 6/1",
         {}},
        {"indexed strip skips a bad value",
         TrianglesOfIndexedStrips,
         {0, 1, 2, 9, 3},
         5,
         "0 1 2/0 | 1 3 2/0",
         {"IndexedTriangleSet: index value 9 at list position 3 exceedes max number of "
          "coordinates 5"}},
        {"empty strip counts", TrianglesOfIndexedStrips, {0, 1, -1, 2, 3, 4}, 5, "2 3 4/1", {}},
        {"separators around a strip",
         TrianglesOfIndexedStrips,
         {-1, -1, 0, 1, 2, -1},
         5,
         "0 1 2/0",
         {}},
        {"indexed fans",
         TrianglesOfIndexedFans,
         {0, 1, 2, 3, -1, 4, 5, 6},
         7,
         "0 1 2/0 | 0 2 3/0 | 4 5 6/1",
         {}},
        {"fan skips a bad value",
         TrianglesOfIndexedFans,
         {0, 1, 8, 2, 3},
         5,
         "0 1 2/0 | 0 2 3/0",
         {"IndexedTriangleFanSet: index value 8 at list position 2 exceedes max number of "
          "coordinates 5"}},
        {"fan with a bad centre",
         TrianglesOfIndexedFans,
         {7, 0, 1, 2},
         5,
         "0 1 2/0",
         {"IndexedTriangleFanSet: index value 7 at list position 0 exceedes max number of "
          "coordinates 5"}},
        {"two entries", TrianglesOfIndexedFans, {0, 1}, 5, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WarningList log;
        // Needed by the rows with out-of-range indices, whose messages are sent only with this
        // switch on.
        log.verbose = true;
        // A fresh list for each row, since listed() expects face numbers to start at 0.
        std::vector<GTriangle> out;
        c.form(c.values.data(), int(c.values.size()), c.points, out, &log);
        EXPECT_EQ(listed(out), c.triangles);
        // Stops here on a mismatch, because the loop below reads log.warnings at the same
        // positions as c.warnings.
        ASSERT_EQ(log.warnings.size(), c.warnings.size());
        for (size_t i = 0; i < c.warnings.size(); ++i)
            EXPECT_NE(log.warnings[i].find(c.warnings[i]), std::string::npos) << log.warnings[i];
    }
}

TEST(TriangleFaces, IndexWarningsNeedTheDetailedSwitch)
{
    WarningList log;
    std::vector<GTriangle> out;
    const int32_t index[] = {9, 0, 1, 2};
    TrianglesOfIndexedSet(index, 4, 5, out, &log);
    // The bad 9 is dropped and 0 1 2 formed just as in the detailed case; the switch changes the
    // message, not the triangles.
    EXPECT_EQ(out.size(), 1u);
    EXPECT_TRUE(log.warnings.empty());
    const int32_t counts[] = {2};
    TrianglesOfStrips(counts, 1, 5, out, &log);  // count warnings are always sent
    EXPECT_EQ(log.warnings.size(), 1u);
}
