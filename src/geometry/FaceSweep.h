#pragma once
// FaceSweep: whether the contours of one face cross each other or themselves, found by one sweep
// over their edges in n log n (Shamos and Hoey), and what the GLU tessellator's own sweep would
// cost on the face.
//
// Only proper crossings count: edges that meet at a corner, touch or overlap along a line (a
// keyhole's bridge, a hole touching its face) leave the face simple, since the tessellator takes
// them at no extra cost. The sweep runs along s, then t, as the tessellator's does; the caller
// gives the contours with t pointing the way the tessellator turns it, so that the face's area
// is positive.

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

class FaceSweep {
public:
    struct Point {
        double s, t;
    };

    void Clear();
    // One closed contour of n corners; consecutive equal corners make no edge.
    void AddContour(Point const* corners, int n);

    // Sweeps the contours added; true at the first proper crossing found.
    bool Crosses();

    // Edges open in the sweep, summed over the edges it started, up to where it stopped: the
    // tessellator searches its list of open edges for every corner that starts edges, so this
    // grows with its work.
    int64_t Work() const { return work; }
    // Corners where the outline turns back along the sweep (both edges ahead, or both behind):
    // at each the tessellator adds an edge to its mesh and walks the loop of a face it splits or
    // joins, which may hold every edge of the face. Known once the contours are added.
    int64_t Turns() const { return turns; }
    // Comparisons of edges the last sweep made.
    int64_t Comparisons() const { return comparisons; }
    // The edges of the loops the tessellator walks as it splits and joins the face's loops at the
    // corners where the outline turns back, as the last sweep foresaw them. At a corner whose
    // edges both end there, or both start there inside the face, the tessellator adds an edge to
    // a corner of the edge just above or below it (the nearer of their last corners, or the
    // later of their first) and walks the loop on one side of that edge, the side fixed by which
    // of the two it took: the length of the contour from that corner round to this one, or every
    // edge of the face when the two lie on different contours (a hole joined to its face).
    int64_t Walks() const { return walks; }
    // Corners lying on another corner or inside another edge, as the last sweep found them: the
    // tessellator splices each into the other, walking a part of a loop.
    int64_t Touches() const { return touches; }

private:
    struct Edge {
        Point a, b;  // a before b in sweep order
    };
    struct Below {
        FaceSweep* sweep;
        bool operator()(int x, int y) const;
    };
    struct Event {
        Point p;
        int edge;
        bool starts;
    };

    static double Orient(Point const& a, Point const& b, Point const& c);
    static bool Before(Point const& a, Point const& b);
    static bool Same(Point const& a, Point const& b) { return a.s == b.s && a.t == b.t; }
    static bool ProperlyCross(Edge const& x, Edge const& y);
    // The position along its contour of an edge's corner a (its first in sweep order) or b.
    int CornerAt(int edge, bool atB) const;
    // The edge that meets `edge` at its corner a or b.
    int Neighbour(int edge, bool atB) const;
    // Edges walked from corner `from` along the contour, the way it goes or against it, to `to`.
    int64_t Along(int contour, int from, int to, bool asItGoes) const;

    std::vector<Edge> edges;
    std::vector<bool> forward;      // per edge: it runs along the sweep as its contour goes
    std::vector<int> contourOf;     // per edge
    std::vector<int> place;         // per edge: its first corner's position along the contour
    std::vector<size_t> firstEdge;  // per contour
    std::vector<Event> events;
    int64_t work = 0;
    int64_t comparisons = 0;
    int64_t turns = 0;
    int64_t walks = 0;
    int64_t touches = 0;
};
