#include "geometry/FaceSweep.h"

#include <algorithm>

void FaceSweep::Clear()
{
    edges.clear();
    forward.clear();
    contourOf.clear();
    place.clear();
    firstEdge.clear();
    work = comparisons = turns = walks = touches = 0;
}

bool FaceSweep::Before(Point const& a, Point const& b)
{
    return a.s < b.s || (a.s == b.s && a.t < b.t);
}

double FaceSweep::Orient(Point const& a, Point const& b, Point const& c)
{
    return (b.s - a.s) * (c.t - a.t) - (b.t - a.t) * (c.s - a.s);
}

void FaceSweep::AddContour(Point const* corners, int n)
{
    const size_t first = edges.size();
    for (int i = 0; i < n; ++i) {
        Point const& p = corners[i];
        Point const& q = corners[i + 1 < n ? i + 1 : 0];
        if (p.s == q.s && p.t == q.t)
            continue;
        place.push_back(int(edges.size() - first));
        contourOf.push_back(int(firstEdge.size()));
        edges.push_back(Before(p, q) ? Edge {p, q} : Edge {q, p});
        forward.push_back(Before(p, q));
    }
    firstEdge.push_back(first);
    // A corner whose two edges both go forward, or both back, along the sweep.
    const size_t count = edges.size() - first;
    if (count < 2)
        return;
    for (size_t k = 0; k < count; ++k)
        if (forward[first + k] != forward[first + (k + 1) % count])
            ++turns;
}

// Edge k of a contour runs from its corner k to corner k + 1, whichever comes first in the sweep.
int FaceSweep::CornerAt(int edge, bool atB) const
{
    const size_t c = size_t(contourOf[size_t(edge)]);
    const size_t end = c + 1 < firstEdge.size() ? firstEdge[c + 1] : edges.size();
    const int n = int(end - firstEdge[c]);
    return forward[size_t(edge)] == atB ? (place[size_t(edge)] + 1) % n : place[size_t(edge)];
}

int FaceSweep::Neighbour(int edge, bool atB) const
{
    const size_t c = size_t(contourOf[size_t(edge)]);
    const size_t end = c + 1 < firstEdge.size() ? firstEdge[c + 1] : edges.size();
    const int n = int(end - firstEdge[c]), k = place[size_t(edge)];
    return int(firstEdge[c]) + (forward[size_t(edge)] == atB ? (k + 1) % n : (k + n - 1) % n);
}

int64_t FaceSweep::Along(int contour, int from, int to, bool asItGoes) const
{
    const size_t c = size_t(contour);
    const size_t end = c + 1 < firstEdge.size() ? firstEdge[c + 1] : edges.size();
    const int n = int(end - firstEdge[c]);
    return asItGoes ? ((to - from) % n + n) % n : ((from - to) % n + n) % n;
}

bool FaceSweep::ProperlyCross(Edge const& x, Edge const& y)
{
    const double o1 = Orient(x.a, x.b, y.a), o2 = Orient(x.a, x.b, y.b);
    const double o3 = Orient(y.a, y.b, x.a), o4 = Orient(y.a, y.b, x.b);
    return ((o1 < 0 && o2 > 0) || (o1 > 0 && o2 < 0)) && ((o3 < 0 && o4 > 0) || (o3 > 0 && o4 < 0));
}

// Edge x lies below edge y where both are open: the later-starting edge's first end (or, when
// that lies on the other edge, its last) is placed against the other edge's line.
bool FaceSweep::Below::operator()(int x, int y) const
{
    ++sweep->comparisons;
    if (x == y)
        return false;
    Edge const& ex = sweep->edges[size_t(x)];
    Edge const& ey = sweep->edges[size_t(y)];
    if (!Before(ex.a, ey.a)) {
        double o = Orient(ey.a, ey.b, ex.a);
        if (o == 0)
            o = Orient(ey.a, ey.b, ex.b);
        return o != 0 ? o < 0 : x < y;
    }
    double o = Orient(ex.a, ex.b, ey.a);
    if (o == 0)
        o = Orient(ex.a, ex.b, ey.b);
    return o != 0 ? o > 0 : x < y;
}

bool FaceSweep::Crosses()
{
    work = comparisons = 0;
    events.clear();
    events.reserve(2 * edges.size());
    for (size_t e = 0; e < edges.size(); ++e) {
        events.push_back({edges[e].a, int(e), true});
        events.push_back({edges[e].b, int(e), false});
    }
    // At one point, edges that end there leave before edges that start there come in.
    std::sort(events.begin(), events.end(), [](Event const& x, Event const& y) {
        if (Before(x.p, y.p))
            return true;
        if (Before(y.p, x.p))
            return false;
        return !x.starts && y.starts;
    });
    // Corners sharing a point: once sorted, each point's events lie together, two per corner.
    walks = touches = 0;
    for (size_t k = 0, run = 0; k < events.size(); ++k) {
        ++run;
        if (k + 1 == events.size() || !Same(events[k + 1].p, events[k].p)) {
            touches += int64_t(run / 2) - 1;
            run = 0;
        }
    }
    const int64_t corners = int64_t(edges.size());
    std::set<int, Below> open(Below {this});
    typedef std::set<int, Below>::iterator Open;
    std::vector<Open> where(edges.size(), open.end());
    // Per open edge: whether the region above it lies inside the face (the odd rule).
    std::vector<bool> insideAbove(edges.size(), false);
    auto cross = [&](int x, int y) { return ProperlyCross(edges[size_t(x)], edges[size_t(y)]); };
    auto within = [&](Open at, Point const& p) {
        if (at == open.end())
            return false;
        Edge const& e = edges[size_t(*at)];
        return Orient(e.a, e.b, p) == 0 && Before(e.a, p) && Before(p, e.b);
    };
    // The loop walked from corner `from` to `to` of `contour`, or every edge of the face when the
    // tessellator joins two contours there.
    auto walk = [&](int contour, int toward, int from, int to, bool asItGoes) {
        return contourOf[size_t(toward)] != contour ? corners : Along(contour, from, to, asItGoes);
    };
    for (Event const& event : events) {
        const int e = event.edge;
        if (event.starts) {
            work += int64_t(open.size());
            const Open at = open.insert(e).first;
            where[size_t(e)] = at;
            const Open below = at == open.begin() ? open.end() : std::prev(at);
            const Open above = std::next(at);
            insideAbove[size_t(e)] = below == open.end() || !insideAbove[size_t(*below)];
            const int other = Neighbour(e, false);
            if (where[size_t(other)] == open.end()) {  // the corner's first edge to come in
                Point const& v = edges[size_t(e)].a;
                if (within(below, v) || within(above, v))
                    ++touches;
                // Both edges start here, inside the face: the tessellator joins the corner to the
                // later first corner of the edges above and below it.
                if (other != e && Same(edges[size_t(other)].a, v) && below != open.end() &&
                    above != open.end() && insideAbove[size_t(*below)]) {
                    const int lo = *below, up = *above, c = contourOf[size_t(e)];
                    const int corner = CornerAt(e, false);
                    if (Before(edges[size_t(up)].a, edges[size_t(lo)].a))
                        walks += walk(c, lo, corner, CornerAt(lo, false), forward[size_t(lo)]);
                    else
                        walks += walk(c, up, CornerAt(up, false), corner, !forward[size_t(up)]);
                }
            }
            if (below != open.end() && cross(*below, e))
                return true;
            if (above != open.end() && cross(*above, e))
                return true;
        } else {
            const Open at = where[size_t(e)];
            if (at == open.end())
                continue;
            const int other = Neighbour(e, true);
            if (other != e && where[size_t(other)] != open.end() &&
                Same(edges[size_t(other)].b, edges[size_t(e)].b)) {
                // Both edges end here: the tessellator joins the corner to the nearer last corner
                // of the edges above and below it.
                const Open there = where[size_t(other)];
                Open lo = at, hi = there;
                if (std::next(there) == at)
                    lo = there, hi = at;
                if (std::next(lo) != hi) {
                    walks += corners;
                } else {
                    const Open up = std::next(hi);
                    const Open down = lo == open.begin() ? open.end() : std::prev(lo);
                    Point const& v = edges[size_t(e)].b;
                    if (within(up, v) || within(down, v))
                        ++touches;
                    int toward = -1;
                    if (up != open.end() && down != open.end())
                        toward = Before(edges[size_t(*up)].b, edges[size_t(*down)].b) ? *up : *down;
                    else if (up != open.end())
                        toward = *up;
                    else if (down != open.end())
                        toward = *down;
                    const int upper = *hi, c = contourOf[size_t(upper)];
                    if (toward >= 0)
                        walks += walk(c, toward, CornerAt(toward, true), CornerAt(upper, true),
                                      forward[size_t(upper)]);
                }
            }
            const Open above = std::next(at);
            if (at != open.begin() && above != open.end() && cross(*std::prev(at), *above))
                return true;
            open.erase(at);
            where[size_t(e)] = open.end();
        }
    }
    return false;
}
