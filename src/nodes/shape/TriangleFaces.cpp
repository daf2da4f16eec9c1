/*
 * Turns coordinate order or index lists into GTriangle records appended to the caller's vector.
 * The counted strips and fans share countedRuns, which places each run in the coordinates, while
 * the indexed forms share IndexReader, which checks a value before it is used as a corner. What
 * differs between strips and fans is passed in as a small function. Bad input is skipped or ends
 * the work early, so the triangles already made stay in the vector.
 */
#include "nodes/shape/TriangleFaces.h"

#include "base/GReporter.h"

namespace {

void add(std::vector<GTriangle>& out, int32_t a, int32_t b, int32_t c, int32_t colour)
{
    // The size is read before the push, so it counts the triangles already in the vector. Face
    // numbers start at 0 only if the caller passes an empty vector.
    out.push_back(GTriangle {a, b, c, int32_t(out.size()), colour});
}

// Strips and fans of counted coordinates; make(s, v, number) adds the triangles of one.
template <class Make>
void countedRuns(const int32_t* counts, int countLength, int n, GReporter* reporter,
                 const char* name, const char* countField, bool needThreePoints, Make make)
{
    int32_t start = 0;
    int number = 0;
    for (int i = 0; i < countLength; ++i) {
        const int32_t v = counts[i];
        // A skipped run moves neither start nor number, so colour numbers count accepted runs
        // only. With counts {4, 2, 3} and n = 7, the runs start at 0 and 4 and are numbered 0 and
        // 1.
        if (v < 3 || (needThreePoints && n < 3)) {
            if (reporter)
                reporter->Warning("%s: to few vertexs %d Required:3", name, v);
            continue;
        }
        // Written as a difference so that no count can overflow the sum.
        if (v > n - start) {
            if (reporter)
                reporter->Warning("%s: more vertexs in %s than in coord field", name, countField);
            return;
        }
        make(start, v, number++);
        start += v;
    }
}

// Reads index lists: values are first checked (negative: skipped, out of range: reported).
struct IndexReader {
    const int32_t* index;
    int length;
    int n;
    GReporter* reporter;
    const char* name;

    enum Kind { ok, separator, outOfRange };
    Kind check(int p) const
    {
        const int32_t v = index[p];
        if (v < 0)
            return separator;
        if (v >= n) {
            if (reporter && reporter->verbose)
                reporter->Warning("%s: index value %d at list position %d exceedes max number of "
                                  "coordinates %d",
                                  name, v, p, n);
            return outOfRange;
        }
        return ok;
    }

    // Strips and fans: a run opens with two accepted values; then each value makes a triangle
    // until a separator or the end. next(a, b, c, parity) answers the new (a, b).
    template <class Next> void runs(std::vector<GTriangle>& out, Next next) const
    {
        int p = 0;
        int number = 0;
        while (p < length) {
            // An opening pair must be two neighbouring accepted values. If the second is refused,
            // the first is dropped with it, and a lone last value makes nothing.
            if (check(p) != ok) {
                ++p;
                continue;
            }
            if (p == length - 1)
                return;
            if (check(p + 1) != ok) {
                p += 2;
                continue;
            }
            int32_t a = index[p], b = index[p + 1];
            p += 2;
            bool odd = false;
            while (p < length) {
                const Kind kind = check(p);
                const int32_t c = index[p++];
                if (kind == separator)
                    break;
                // An out-of-range value leaves a, b and the parity alone, so the run carries on
                // across it: {0, 1, 9, 2} with n = 4 gives the one triangle 0, 1, 2.
                if (kind == outOfRange)
                    continue;
                next(out, a, b, c, odd, number);
                odd = !odd;
            }
            // Counts every opened run, even one that made no triangle: in {0, 1, -1, 2, 3, 4} the
            // only triangle has colour number 1.
            ++number;
        }
    }
};

}  // namespace

void TrianglesOfSet(int n, std::vector<GTriangle>& out, GReporter* reporter)
{
    // n = 8 gives two triangles and a warning that 9 are required; the last two coordinates go
    // unused.
    const int whole = n / 3;
    if (n % 3 != 0 && reporter)
        reporter->Warning("TriangleSet: to few vertexs %d Required:%d", n, 3 * whole + 3);
    for (int i = 0; i < whole; ++i)
        add(out, 3 * i, 3 * i + 1, 3 * i + 2, i);
}

void TrianglesOfStrips(const int32_t* counts, int countLength, int n, std::vector<GTriangle>& out,
                       GReporter* reporter)
{
    countedRuns(counts, countLength, n, reporter, "TriangleStripSet", "stripCount", true,
                [&](int32_t s, int32_t v, int strip) {
                    for (int32_t k = 0; k + 2 < v; ++k) {
                        // Each step reverses the winding of a strip, so odd triangles swap their
                        // last two corners to keep one facing. Four points from 0 give (0, 1, 2)
                        // and (1, 3, 2).
                        if (k % 2 == 0)
                            add(out, s + k, s + k + 1, s + k + 2, strip);
                        else
                            add(out, s + k, s + k + 2, s + k + 1, strip);
                    }
                });
}

void TrianglesOfFans(const int32_t* counts, int countLength, int n, std::vector<GTriangle>& out,
                     GReporter* reporter)
{
    countedRuns(counts, countLength, n, reporter, "TriangleFanSet", "fanCount", false,
                [&](int32_t s, int32_t v, int fan) {
                    // Every triangle shares the first point of the run: s = 4 and v = 5 give (4,
                    // 5, 6), (4, 6, 7) and (4, 7, 8).
                    for (int32_t k = 0; k + 2 < v; ++k)
                        add(out, s, s + k + 1, s + k + 2, fan);
                });
}

void TrianglesOfIndexedSet(const int32_t* index, int length, int n, std::vector<GTriangle>& out,
                           GReporter* reporter)
{
    const IndexReader read {index, length, n, reporter, "IndexedTriangleSet"};
    int p = 0;
    while (p < length) {
        if (read.check(p) != IndexReader::ok) {
            ++p;
            continue;
        }
        if (p == length - 1)
            return;
        // Corners are checked one at a time so that a refused value breaks up the triple instead
        // of shifting into it. {0, 1, -1, 2, 3, 4} with n = 5 gives only (2, 3, 4).
        if (read.check(p + 1) != IndexReader::ok) {
            p += 2;
            continue;
        }
        if (p + 1 == length - 1)
            return;
        if (read.check(p + 2) != IndexReader::ok) {
            p += 2;  // the third value is read again as a first one
            continue;
        }
        add(out, index[p], index[p + 1], index[p + 2], int32_t(out.size()));
        p += 3;
    }
}

void TrianglesOfIndexedStrips(const int32_t* index, int length, int n, std::vector<GTriangle>& out,
                              GReporter* reporter)
{
    const IndexReader read {index, length, n, reporter, "IndexedTriangleSet"};
    read.runs(
        out, [](std::vector<GTriangle>& o, int32_t& a, int32_t& b, int32_t c, bool odd, int strip) {
            if (odd)
                add(o, a, c, b, strip);
            else
                add(o, a, b, c, strip);
            // a and b are references into the reader's loop, so this slides the window by one
            // value for the next triangle.
            a = b;
            b = c;
        });
}

void TrianglesOfIndexedFans(const int32_t* index, int length, int n, std::vector<GTriangle>& out,
                            GReporter* reporter)
{
    const IndexReader read {index, length, n, reporter, "IndexedTriangleFanSet"};
    read.runs(out,
              [](std::vector<GTriangle>& o, int32_t& centre, int32_t& b, int32_t c, bool, int fan) {
                  // The centre is left unchanged, so the run's first value stays a corner of all
                  // its triangles; only b moves on.
                  add(o, centre, b, c, fan);
                  b = c;
              });
}
