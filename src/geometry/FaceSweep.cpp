#include "geometry/FaceSweep.h"

#include <algorithm>

void FaceSweep::Clear()
{
    edges.clear();
    forward.clear();
    work = comparisons = turns = 0;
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
        edges.push_back(Before(p, q) ? Edge {p, q} : Edge {q, p});
        forward.push_back(Before(p, q));
    }
    // A corner whose two edges both go forward, or both back, along the sweep.
    const size_t count = edges.size() - first;
    if (count < 2)
        return;
    for (size_t k = 0; k < count; ++k)
        if (forward[first + k] != forward[first + (k + 1) % count])
            ++turns;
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
    std::set<int, Below> open(Below {this});
    std::vector<std::set<int, Below>::iterator> where(edges.size(), open.end());
    auto cross = [&](int x, int y) { return ProperlyCross(edges[size_t(x)], edges[size_t(y)]); };
    for (Event const& event : events) {
        if (event.starts) {
            work += int64_t(open.size());
            auto at = open.insert(event.edge).first;
            where[size_t(event.edge)] = at;
            if (at != open.begin() && cross(*std::prev(at), event.edge))
                return true;
            auto above = std::next(at);
            if (above != open.end() && cross(*above, event.edge))
                return true;
        } else {
            auto at = where[size_t(event.edge)];
            if (at == open.end())
                continue;
            auto above = std::next(at);
            if (at != open.begin() && above != open.end() && cross(*std::prev(at), *above))
                return true;
            open.erase(at);
            where[size_t(event.edge)] = open.end();
        }
    }
    return false;
}
