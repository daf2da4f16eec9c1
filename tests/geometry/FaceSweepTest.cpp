// The sweep that tells a face crossing itself from a simple one before the tessellator sees it.

#include "geometry/FaceSweep.h"

#include "support/LargeFaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

typedef std::vector<FaceSweep::Point> Contour;

struct SweepCase {
    std::string name;
    std::vector<Contour> contours;
    bool crosses;
};

bool Crosses(std::vector<Contour> const& contours)
{
    FaceSweep sweep;
    sweep.Clear();
    for (Contour const& c : contours)
        sweep.AddContour(c.data(), int(c.size()));
    return sweep.Crosses();
}

// A C-shaped band of n corners: few edges are open at any point of the sweep.
Contour Band(int n)
{
    Contour c;
    for (int i = 0; i < n; ++i) {
        const bool outer = i < n / 2;
        const int k = outer ? i : n - 1 - i;
        const double a = 1.8 * M_PI * k / (n / 2), r = outer ? 1.0 : 0.7;
        c.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return c;
}

// n corners alternating between two radii: about n / 4 edges are open at most points.
Contour Spikes(int n)
{
    Contour c;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n, r = i % 2 ? 0.6 : 1.0;
        c.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return c;
}

TEST(FaceSweep, TellsCrossingFacesFromSimpleOnes)
{
    const Contour square = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    std::vector<SweepCase> cases = {
        {"square", {square}, false},
        {"concave L", {{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}}, false},
        {"bow tie", {{{0, 0}, {1, 1}, {1, 0}, {0, 1}}}, true},
        {"square with a hole", {square, {{1, 1}, {1, 3}, {3, 3}, {3, 1}}}, false},
        {"hole through the rim", {square, {{1, 1}, {1, 3}, {5, 3}, {5, 1}}}, true},
        {"hole touching the rim", {square, {{0, 1}, {2, 2}, {0, 3}}}, false},
        // A keyhole: in along a bridge, round the hole, out along the same bridge.
        {"keyhole",
         {{{0, 0},
           {4, 0},
           {4, 4},
           {2, 4},
           {2, 3},
           {3, 3},
           {3, 1},
           {1, 1},
           {1, 3},
           {2, 3},
           {2, 4},
           {0, 4}}},
         false},
        {"figure eight through one corner",
         {{{0, 0}, {2, 1}, {4, 0}, {4, 2}, {2, 1}, {0, 2}}},
         false},
        {"repeated corners and a vertical edge", {{{0, 0}, {0, 0}, {2, 0}, {2, 3}, {2, 3}}}, false},
        {"star pentagram", {{{0, 3}, {1.8, -2.4}, {-2.9, 0.9}, {2.9, 0.9}, {-1.8, -2.4}}}, true},
        {"crossing only far to the right",
         {{{0, 0}, {100, 0}, {100, 10}, {99, -1}, {98, 10}, {0, 10}}},
         true},
        {"large band", {Band(10000)}, false},
        {"large spikes", {Spikes(10000)}, false},
    };
    for (SweepCase const& c : cases)
        EXPECT_EQ(c.crosses, Crosses(c.contours)) << c.name;
}

// The sweep compares edges about n log n times, whatever the face: doubling the corners a
// little more than doubles the comparisons. Its measure of the tessellator's work grows with
// the edges open at once: barely for a band, four times for spikes.
TEST(FaceSweep, ComparisonsGrowAsNLogNAndWorkWithTheOpenEdges)
{
    auto measure = [](Contour const& c) {
        FaceSweep sweep;
        sweep.Clear();
        sweep.AddContour(c.data(), int(c.size()));
        EXPECT_FALSE(sweep.Crosses());
        return std::make_pair(double(sweep.Comparisons()), double(sweep.Work()));
    };
    for (auto make : {&Band, &Spikes}) {
        const auto small = measure(make(20000)), large = measure(make(40000));
        EXPECT_LT(large.first / small.first, 2.4);
        EXPECT_GT(large.first / small.first, 1.9);
        if (make == &Band)
            EXPECT_LT(large.second / small.second, 2.2);
        else
            EXPECT_GT(large.second / small.second, 3.6);
    }
}

// The corners where an outline turns back along the sweep: two for any convex face, one more
// pair for every notch facing along the sweep, every corner of spikes but those near the top and
// bottom, few for a band. Turned a quarter round, an L's notch opens across the sweep: it adds
// none.
TEST(FaceSweep, CountsTheCornersWhereTheOutlineTurnsBack)
{
    auto turns = [](std::vector<Contour> const& contours) {
        FaceSweep sweep;
        sweep.Clear();
        for (Contour const& c : contours)
            sweep.AddContour(c.data(), int(c.size()));
        return sweep.Turns();
    };
    const Contour square = {{0, 0}, {4, 0}, {4, 0}, {4, 4}, {0, 4}};  // a repeated corner
    const Contour el = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    Contour turned;
    for (FaceSweep::Point const& p : el)
        turned.push_back({-p.t, p.s});
    EXPECT_EQ(2, turns({square}));
    EXPECT_EQ(4, turns({el}));
    EXPECT_EQ(2, turns({turned}));
    EXPECT_EQ(4, turns({square, {{1, 1}, {1, 3}, {3, 3}, {3, 1}}}));  // a hole adds its own two
    EXPECT_EQ(4, turns({Band(1000)}));
    EXPECT_GT(turns({Spikes(1000)}), 900);
    EXPECT_EQ(0, turns({{{0, 0}, {0, 0}}}));  // no edge
}

// The loops the tessellator walks where the outline turns back: a comb whose teeth stand side by
// side along the sweep walks nearly the whole loop at every turn, and half as much with its teeth
// hanging down; turned across the sweep it walks a few edges a turn; spikes walk about a third.
// Corners lying on a corner or inside an edge are counted as touching.
TEST(FaceSweep, ForeseesTheLoopsTheTessellatorWalksAtItsTurns)
{
    auto sweep = [](std::vector<Contour> const& contours) {
        FaceSweep s;
        s.Clear();
        for (Contour const& c : contours)
            s.AddContour(c.data(), int(c.size()));
        EXPECT_FALSE(s.Crosses());
        return s;
    };
    auto of = [](largefaces::Contour const& c, double flip) {
        Contour out;
        for (auto const& [x, y] : c)
            out.push_back({x, flip * y});
        if (flip < 0)  // counter-clockwise again
            std::reverse(out.begin(), out.end());
        return out;
    };
    const int n = 4002;
    auto share = [n](FaceSweep const& s) { return double(s.Walks()) / (double(s.Turns()) * n); };
    const FaceSweep along = sweep({of(largefaces::Comb(n, false), 1)});
    EXPECT_GT(share(along), 0.95);
    EXPECT_LE(share(along), 1.0);
    EXPECT_NEAR(share(sweep({of(largefaces::Comb(n, false), -1)})), 0.5, 0.02);
    const FaceSweep across = sweep({of(largefaces::Comb(n, true), 1)});
    EXPECT_NEAR(along.Turns(), across.Turns(), 2);
    EXPECT_LT(across.Walks(), 4 * across.Turns());
    const double spikes = share(sweep({Spikes(n)}));
    EXPECT_GT(spikes, 0.3);
    EXPECT_LT(spikes, 0.4);

    const Contour square = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    EXPECT_EQ(0, sweep({square, {{1, 1}, {1, 3}, {3, 3}, {3, 1}}}).Touches());
    EXPECT_EQ(2, sweep({square, {{0, 1}, {2, 2}, {0, 3}}}).Touches());  // on the left edge
    const Contour keyhole = {{0, 0}, {4, 0}, {4, 4}, {2, 4}, {2, 3}, {3, 3},
                             {3, 1}, {1, 1}, {1, 3}, {2, 3}, {2, 4}, {0, 4}};
    EXPECT_EQ(2, sweep({keyhole}).Touches());  // in and out along its bridge
    EXPECT_GT(sweep({of(largefaces::Plate(10), 1)}).Touches(), 3 * 100);  // three a hole at least
}

}  // namespace
