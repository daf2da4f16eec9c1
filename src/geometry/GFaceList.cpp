/*
 * Builds and converts run-coded face lists: the generators write runs straight into the list's own
 * storage, SetPolyline cuts another list's runs into segments, and both BuildLineList overloads
 * share one template that flattens faces into index pairs. The generators and that template size
 * the storage first, because they then write through raw pointers.
 */
#include "geometry/GFaceList.h"

#include <new>

void GFaceList::SetPolygon(int n)
{
    if (n < 0)
        n = 0;
    // A negative n has become 0 here, which leaves the single entry 0: one empty face.
    Resize(n + 1);
    int* p = getData();
    p[0] = n;
    for (int i = 0; i < n; ++i)
        p[i + 1] = i;
}

int GFaceList::SetQuad(int n)
{
    // Left-over vertices get no face: n = 10 makes 2 quads over vertices 0 to 7, in 10 entries.
    int quads = n > 0 ? n / 4 : 0;
    try {
        Resize(5 * quads);
    } catch (std::bad_alloc const&) {
        return -1;
    }
    int* p = getData();
    for (int k = 0; k < quads; ++k, p += 5) {
        p[0] = 4;
        for (int j = 0; j < 4; ++j)
            p[j + 1] = 4 * k + j;
    }
    return 5 * quads;
}

int GFaceList::SetGrid(int rows, int columns, bool quads, bool closedU, bool closedV)
{
    if (rows < 1 || columns < 1 || (!quads && (rows < 2 || columns < 2))) {
        Resize(0);
        return 0;
    }
    // A closed seam adds one more column or row of cells: 3 rows, 4 columns and closedU give (4 -
    // 1 + 1) * (3 - 1) = 8 quads, so 40 entries. The count must match the runs put below, since
    // put advances p without a check.
    int64_t cells = quads ? int64_t(columns - 1 + closedU) * (rows - 1 + closedV)
                          : int64_t(rows - 1) * (columns - 1) * 2;
    int64_t entries = cells * (quads ? 5 : 4);
    // Vertex indices must stay within 32 bits as well.
    if (entries > INT32_MAX || int64_t(rows) * columns > INT32_MAX)
        return -1;
    try {
        Resize(int(entries));
    } catch (std::bad_alloc const&) {
        return -1;
    }
    int* p = getData();
    auto put = [&p](std::initializer_list<int> run) {
        for (int v : run)
            *p++ = v;
    };
    if (!quads) {
        for (int r = 0; r + 1 < rows; ++r) {
            int a = r * columns, b = a + columns;
            for (int c = 0; c + 1 < columns; ++c) {
                put({3, a + c, b + c, a + c + 1});
                put({3, a + c + 1, b + c, b + c + 1});
            }
        }
        return int(entries);
    }
    for (int r = 0; r + 1 < rows; ++r) {
        int a = r * columns, b = a + columns;
        for (int c = 0; c + 1 < columns; ++c)
            put({4, a + c, b + c, b + c + 1, a + c + 1});
        // Joins the last vertices of both rows to their first ones: for row 0 of 4 columns the
        // quad is 3, 7, 4, 0.
        if (closedU)
            put({4, b - 1, b + columns - 1, b, a});
    }
    if (closedV) {
        int L = (rows - 1) * columns;
        for (int c = 0; c + 1 < columns; ++c)
            put({4, L + c, c, c + 1, L + c + 1});
        if (closedU)
            put({4, L + columns - 1, columns - 1, 0, L});
    }
    return int(entries);
}

int GFaceList::SetPolyline(GFaceList const& source, int start, IntArray* lineOf)
{
    int last = -1;
    if (lineOf)
        lineOf->Resize(0);
    if (start < 0 || start >= source.getLength())
        return last;
    // source may be this list: walk a copy of its runs.
    IntArray runs;
    runs.Append(source.getLength() - start, source.getData() + start);
    ::ForEachRun(runs.getData(), runs.getLength(), [&](FaceRun const& run) {
        // A hole keeps the number of the face before it, while an empty run takes a number
        // although it appends nothing. Numbers count from start, not from the beginning of source.
        if (!run.IsHole())
            ++last;
        if (run.size == 1) {
            int seg[2] = {1, run.index[0]};
            Append(2, seg);
            if (lineOf)
                lineOf->Append(last);
        }
        // The run 3, 5, 6, 7 becomes 2, 5, 6 and 2, 6, 7; the ends are not joined.
        for (int k = 0; k + 1 < run.size; ++k) {
            int seg[3] = {2, run.index[k], run.index[k + 1]};
            Append(3, seg);
            if (lineOf)
                lineOf->Append(last);
        }
    });
    return last;
}

int GFaceList::GetTriangleCount(int start) const
{
    if (start < 0 || start >= getLength())
        return 0;
    int count = 0;
    ::ForEachRun(getData() + start, getLength() - start, [&](FaceRun const& run) {
        if (run.size >= 2)
            count += run.size - 2;
    });
    return count;
}

namespace {

template <class T> int LineList(GFaceList const& faces, bool closed, Array<T>& out)
{
    // A run of s indices takes s + 1 entries and yields at most 2 * s indices, so three times the
    // length is room enough; the last Resize trims the rest.
    out.Resize(3 * faces.getLength());
    int n = 0;
    T* o = out.getData();
    faces.ForEachRun([&](FaceRun const& run) {
        if (run.count < 2)
            return;
        for (int k = 0; k + 1 < run.size; ++k) {
            o[n++] = T(run.index[k]);
            o[n++] = T(run.index[k + 1]);
        }
        // A contour that already repeats its first corner would otherwise end in a segment of no
        // length.
        if (closed && run.index[run.size - 1] != run.index[0]) {
            o[n++] = T(run.index[run.size - 1]);
            o[n++] = T(run.index[0]);
        }
    });
    out.Resize(n);
    return n;
}

}  // namespace

int BuildLineList(GFaceList const& faces, bool closed, Array<uint32_t>& out, int)
{
    return LineList(faces, closed, out);
}

int BuildLineList(GFaceList const& faces, bool closed, IntArray& out, int)
{
    return LineList(faces, closed, out);
}
