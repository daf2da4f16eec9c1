#pragma once
// TriangleFaces: the triangles of the six triangle-set nodes, formed from the order of the
// coordinates (consecutive triples, strips and fans of given counts) or from an index list
// (triples, or strips and fans separated by negative values). Each triangle carries its face
// number (the triangles made before it) and its colour number (its own face number for triple
// sets, the number of its strip or fan otherwise). No triangle names a coordinate outside 0 to
// n - 1.

#include <cstdint>
#include <vector>

class GReporter;

struct GTriangle {
    int32_t a, b, c;
    int32_t face;
    int32_t colour;
};

// Non-indexed forms over n coordinates. Count and shortfall warnings are always sent when there
// is a reporter.
void TrianglesOfSet(int n, std::vector<GTriangle>& out, GReporter* reporter);
void TrianglesOfStrips(const int32_t* counts, int countLength, int n, std::vector<GTriangle>& out,
                       GReporter* reporter);
void TrianglesOfFans(const int32_t* counts, int countLength, int n, std::vector<GTriangle>& out,
                     GReporter* reporter);

// Indexed forms; out-of-range values are reported only under the reporter's detailed switch and
// skipped, negative ones skipped silently.
void TrianglesOfIndexedSet(const int32_t* index, int length, int n, std::vector<GTriangle>& out,
                           GReporter* reporter);
void TrianglesOfIndexedStrips(const int32_t* index, int length, int n, std::vector<GTriangle>& out,
                              GReporter* reporter);
void TrianglesOfIndexedFans(const int32_t* index, int length, int n, std::vector<GTriangle>& out,
                            GReporter* reporter);
