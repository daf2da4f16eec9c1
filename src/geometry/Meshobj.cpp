/*
 * Turns a face list into triangle strips. Each run is split into fan triangles and fed to a
 * mesher; once all are in, in_amend drops unusable ones, links the rest across shared edges and
 * walks them greedily, and OutMesh writes each walk as one or more strips. Untaken triangles sit
 * in four doubly linked lists by their number of untaken neighbours, and that number may change
 * only while a triangle is out of its list.
 */
#include "geometry/Meshobj.h"

#include "geometry/FaceRun.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

void Meshobj::in_ambegin(int face)
{
    triangles.emplace_back();
    triangles.back().face = face;
    corners = 0;
}

void Meshobj::in_amvert(int value)
{
    if (corners >= 3 || triangles.empty())
        return;
    triangles.back().corner[corners++] = value;
    vertexNumber.emplace(value, int(vertexNumber.size()));
}

bool Meshobj::HasCorner(int t, int value) const
{
    Triangle const& tr = triangles[t];
    return tr.corner[0] == value || tr.corner[1] == value || tr.corner[2] == value;
}

void Meshobj::PushFront(int t)
{
    Triangle& tr = triangles[t];
    int& head = countHead[tr.freeCount];
    tr.prev = -1;
    tr.next = head;
    if (head >= 0)
        triangles[head].prev = t;
    head = t;
}

// Needs freeCount as it was at PushFront: without a predecessor, it tells which list head to move.
void Meshobj::Unlink(int t)
{
    Triangle& tr = triangles[t];
    if (tr.prev >= 0)
        triangles[tr.prev].next = tr.next;
    else
        countHead[tr.freeCount] = tr.next;
    if (tr.next >= 0)
        triangles[tr.next].prev = tr.prev;
    tr.prev = tr.next = -1;
}

// Links are set on both sides at once and only between free edges, so of three triangles on one
// edge two are paired. With 2, 1, 0 live in that order, 2 scans from the back and links to 0; 1
// then finds no free partner and keeps -1.
void Meshobj::LinkNeighbours(std::vector<int> const& live)
{
    // Per undirected edge, the (triangle, edge) records in the order they went
    // in; the most recent one is matched first.
    std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> edges;
    auto key = [](int a, int b) { return a < b ? std::make_pair(a, b) : std::make_pair(b, a); };
    for (int t : live)
        for (int e = 0; e < 3; ++e) {
            Triangle const& tr = triangles[t];
            edges[key(tr.corner[e], tr.corner[(e + 1) % 3])].emplace_back(t, e);
        }
    for (int t : live)
        for (int e = 0; e < 3; ++e) {
            Triangle& tr = triangles[t];
            if (tr.link[e] >= 0)
                continue;
            auto const& bucket = edges[key(tr.corner[e], tr.corner[(e + 1) % 3])];
            for (auto it = bucket.rbegin(); it != bucket.rend(); ++it) {
                if (it->first == t || triangles[it->first].link[it->second] >= 0)
                    continue;
                tr.link[e] = it->first;
                triangles[it->first].link[it->second] = t;
                break;
            }
        }
}

// Besides leaving its list for good, t is erased from its neighbours' links, while its own links
// stay for the walk in in_amend. As triangles taken earlier erased themselves likewise, those
// links name only untaken ones.
void Meshobj::Take(int t, std::vector<int>& strip)
{
    Unlink(t);
    Triangle& tr = triangles[t];
    tr.taken = true;
    strip.push_back(t);
    for (int e = 0; e < 3; ++e) {
        int n = tr.link[e];
        if (n < 0)
            continue;
        Triangle& nb = triangles[n];
        Unlink(n);
        --nb.freeCount;
        for (int& l : nb.link)
            if (l == t)
                l = -1;
        PushFront(n);
    }
}

void Meshobj::in_amend()
{
    out.tri_ambegin(int(vertexNumber.size()), int(triangles.size()));

    // Clean, walking from the list head (the newest triangle), so the copy
    // created last of a duplicate survives.
    std::vector<int> live;
    std::set<std::array<int, 3>> seen;
    for (int t = int(triangles.size()) - 1; t >= 0; --t) {
        Triangle const& tr = triangles[t];
        int a = tr.corner[0], b = tr.corner[1], c = tr.corner[2];
        if (a == b || b == c || a == c)
            continue;
        // With sorted corners as the key, (1,2,3), (3,1,2) and the reversed (3,2,1) count as one
        // triangle.
        std::array<int, 3> sorted = {a, b, c};
        std::sort(sorted.begin(), sorted.end());
        if (!seen.insert(sorted).second)
            continue;
        live.push_back(t);
    }

    LinkNeighbours(live);
    for (int t : live) {
        Triangle& tr = triangles[t];
        tr.freeCount = (tr.link[0] >= 0) + (tr.link[1] >= 0) + (tr.link[2] >= 0);
        PushFront(t);
    }

    std::vector<int> strip;
    for (;;) {
        strip.clear();
        int start = -1;
        // The first non-empty list gives a triangle with the fewest untaken neighbours; when all
        // four are empty, every live triangle has been taken.
        for (int k = 0; k < 4 && start < 0; ++k)
            start = countHead[k];
        if (start < 0)
            break;
        if (triangles[start].freeCount == 0) {
            Take(start, strip);
        } else {
            int t = start;
            for (;;) {
                Take(t, strip);
                Triangle const& tr = triangles[t];
                int best = -1;
                for (int e = 0; e < 3; ++e) {
                    int n = tr.link[e];
                    // Take has already lowered these counts, so they no longer include t. On a tie
                    // the lower edge number wins.
                    if (n >= 0 && (best < 0 || triangles[n].freeCount < triangles[best].freeCount))
                        best = n;
                }
                if (best < 0)
                    break;
                t = best;
            }
        }
        // The strip list is written from its head: the last triangle taken.
        std::reverse(strip.begin(), strip.end());
        OutMesh(strip);
    }
    out.tri_amend();
}

void Meshobj::OutMesh(std::vector<int> const& strip)
{
    size_t i = 0;
    while (i < strip.size()) {
        Triangle const& t0 = triangles[strip[i]];
        out.tri_ambgntmesh();
        if (i + 1 == strip.size()) {
            out.tri_amvert(t0.corner[0]);
            out.tri_amvert(t0.corner[1]);
            out.tri_amtridata(t0.face);
            out.tri_amvert(t0.corner[2]);
            out.tri_amendtmesh();
            return;
        }
        // Begins at the corner the next triangle lacks, so that the shared edge comes last and one
        // more vertex completes that triangle. If corners 0 and 1 are both shared, a stops at 2
        // untested.
        int a = 0;
        while (a < 2 && HasCorner(strip[i + 1], t0.corner[a]))
            ++a;
        int window[2] = {t0.corner[(a + 1) % 3], t0.corner[(a + 2) % 3]};
        out.tri_amvert(t0.corner[a]);
        out.tri_amvert(window[0]);
        out.tri_amtridata(t0.face);
        out.tri_amvert(window[1]);
        int older = 0;  // the slot the next vertex pushes out
        ++i;
        // Triangles (0,1,2), (2,1,3), (2,3,4) enter with window {1,2}. The second writes 3, which
        // replaces 1 because the third lacks 1; the third writes 4. The vertices come out as 0 1 2
        // 3 4.
        for (;;) {
            int f = strip[i];
            Triangle const& tf = triangles[f];
            Triangle const& previous = triangles[strip[i - 1]];
            int d = tf.corner[0];
            for (int v : tf.corner)
                if (v != previous.corner[0] && v != previous.corner[1] && v != previous.corner[2])
                    d = v;
            int o = window[older];
            out.tri_amtridata(tf.face);
            out.tri_amvert(d);
            ++i;
            // A strip goes on only over the edge between d and the newer window vertex. A next
            // triangle holding o is still unwritten, so the outer loop starts a new strip with it
            // and none is lost or repeated.
            if (i == strip.size() || HasCorner(strip[i], o)) {
                // Continuing would need a swap: cut the strip here instead.
                out.tri_amendtmesh();
                break;
            }
            window[older] = d;
            older ^= 1;
        }
    }
}

int compute_facelist_tristrips(int n, int const* faces, int* count, int** list, int beginStripOp,
                               int endOp, int)
{
    TriStripWriter writer(beginStripOp, endOp);
    {
        Meshobj mesher(writer);
        if (faces && n > 0)
            ForEachRun(faces, n, [&](FaceRun const& run) {
                int face = run.face < 0 ? 0 : run.face;
                ForEachFanTriangle(run, [&](int a, int b, int c) {
                    mesher.in_ambegin(face);
                    mesher.in_amvert(a);
                    mesher.in_amvert(b);
                    mesher.in_amvert(c);
                });
            });
        mesher.in_amend();
    }
    // At least 1, as in_amend writes the end code even for null or empty input; a null from malloc
    // therefore means failure, not a request for zero bytes.
    size_t size = writer.tri.size();
    int* buffer = static_cast<int*>(std::malloc(size * sizeof(int)));
    if (!buffer) {
        *count = 0;
        *list = nullptr;
        return -1;
    }
    std::memcpy(buffer, writer.tri.data(), size * sizeof(int));
    *count = int(size);
    *list = buffer;
    return 0;
}
