#pragma once
// A triangle set with a tree of oriented bounding boxes (OBBTree).
//
// Each box is oriented along the principal axes of the area-weighted
// covariance of its triangles and split across its widest axis at the mean,
// down to one triangle per leaf. Boxes below the root are stored relative to
// their parent's frame. The build keeps its scratch state in the model and
// uses an explicit work stack, so its depth never grows with the input.

#include <cstdint>

class RAPID_model;

struct tri {
    int32_t face;     // the caller's second identifier (face-list run)
    int32_t id;       // the caller's first identifier (triangle number)
    float const* p1;  // vertices, owned by the caller
    float const* p2;
    float const* p3;
};

struct moment {
    float area;
    float mean[3];
    float second_order[3][3];
};

// Sum of the moments of a group of triangles.
struct accum {
    float area = 0;
    float mean[3] = {0, 0, 0};
    float second_order[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};

    void Add(moment const& m);
    void Clear() { *this = accum(); }
    // Mean and covariance of the group.
    void MeanCovariance(float mean[3], float covariance[3][3]) const;
};

struct box {
    float rotation[3]
                  [3];  // columns are the box axes; relative to the parent's frame below the root
    float center[3];
    float half[3];
    box* first;
    box* second;
    tri* triangle;  // the triangle of a leaf
    RAPID_model* model;

    bool leaf() const { return !first && !second; }
    // Builds the subtree over the n (>= 2) triangle indices at t.
    int split_recurse(int* t, int n);
    // Makes this box the leaf of triangle t[0].
    int split_recurse(int* t);
};

class RAPID_model {
public:
    enum State : int32_t { Fresh = 0, Building = 1, Built = 2 };
    // Result codes of the build and of the collision queries.
    enum Result : int32_t {
        Success = 0,
        ModelMemory = 1,
        PairMemory = 2,
        NotBuilt = 3,
        OutOfOrder = 4,
        EmptyModel = 5,
    };

    RAPID_model() = default;
    ~RAPID_model();
    RAPID_model(RAPID_model const&) = delete;
    RAPID_model& operator=(RAPID_model const&) = delete;

    int BeginModel();
    int AddTri(const float* p1, const float* p2, const float* p3, int id, int face);
    int EndModel();
    int build_hierarchy();

    box* boxes = nullptr;
    int32_t box_count = 0;
    tri* triangles = nullptr;
    int32_t tri_count = 0;
    int32_t tri_capacity = 0;
    int32_t state = Fresh;
    tri* build_triangles = nullptr;
    box* build_boxes = nullptr;
    int32_t boxes_used = 0;
    moment* build_moments = nullptr;

private:
    void Clear();
    void ReleaseTree();
};

// Fills M[i] with the moments of T[i]; zero areas become the smallest
// non-zero area (1 when all are zero), with a warning on standard error.
void compute_moments(moment* M, tri* T, int n);

// Eigenvectors (columns of vout) and eigenvalues of the symmetric matrix a by
// cyclic Jacobi sweeps; destroys a's off-diagonal. Answers the sweeps used
// (50 when it gave up, leaving vout and dout unwritten).
int Meigen(float vout[3][3], float dout[3], float a[3][3]);
