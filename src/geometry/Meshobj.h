#pragma once
// Triangle-strip builder: turns a face list into strips for drawing.
//
// The mesher collects triangles (in_ambegin/in_amvert/in_amend), drops
// degenerate and duplicate ones, links neighbours across shared edges and
// walks strips that always continue into the neighbour with the fewest free
// neighbours. All its state lives in the object, so calls are independent.

#include <cstddef>
#include <unordered_map>
#include <vector>

// Where the mesher writes: per strip the begin code and two vertices, then a
// face number and a vertex per triangle; one end code after the last strip.
class TriStripWriter {
public:
    TriStripWriter(int beginStripOp, int endOp)
        : opBeginTristrip(beginStripOp), opEndPrim(endOp) { }

    void tri_ambegin(int vertexCount, int triangleCount)
    {
        tri.reserve(std::size_t(triangleCount) * 2 + 1);
    }
    void tri_amend() { tri.push_back(opEndPrim); }
    void tri_ambgntmesh() { tri.push_back(opBeginTristrip); }
    void tri_amendtmesh() { }
    void tri_amvert(int value) { tri.push_back(value); }
    void tri_amtridata(int face) { tri.push_back(face); }

    std::vector<int> tri;

private:
    int opBeginTristrip;
    int opEndPrim;
};

class Meshobj {
public:
    explicit Meshobj(TriStripWriter& out) : out(out) { }

    // Starts a triangle carrying the given face number.
    void in_ambegin(int face);
    // Adds a corner to the triangle begun last; corners beyond the third are ignored.
    void in_amvert(int value);
    // Cleans the triangles, links neighbours, then walks and writes the strips.
    void in_amend();

private:
    struct Triangle {
        int corner[3] = {0, 0, 0};   // vertex values
        int link[3] = {-1, -1, -1};  // neighbour across edge k (corner k to k+1)
        int face = 0;
        int freeCount = 0;  // neighbours not yet taken
        bool taken = false;
        int prev = -1, next = -1;  // links in the list of its free count
    };

    void PushFront(int t);
    void Unlink(int t);
    void Take(int t, std::vector<int>& strip);
    void LinkNeighbours(std::vector<int> const& live);
    void OutMesh(std::vector<int> const& strip);
    bool HasCorner(int t, int value) const;

    TriStripWriter& out;
    std::unordered_map<int, int> vertexNumber;  // value -> sequential number
    std::vector<Triangle> triangles;            // creation order; the list head is the back
    int corners = 3;                            // corners of the triangle under construction
    int countHead[4] = {-1, -1, -1, -1};        // heads of the lists by free count
};

// Writes the strips of a face list of n ints into a buffer allocated with
// malloc (the caller frees it) and its length into *count. Answers 0, or -1
// when no storage could be had (then *list is null and *count 0).
int compute_facelist_tristrips(int n, int const* faces, int* count, int** list, int beginStripOp,
                               int endOp, int unused);
