#pragma once
// rapidCollide: which triangles of one built RAPID_model intersect which of another, each
// placed by a rotation, a translation and a uniform scale. The two box trees are walked
// together; box pairs are rejected by the separating-axis test for oriented boxes and the
// triangles of overlapping leaves are tested exactly. Pairs are read from `pairs` afterwards.

#include <cstdint>

#include "geometry/RAPID_model.h"

class Matrix;

// One recorded pair of intersecting triangles.
struct tri_pair {
    int32_t first_id;
    int32_t second_id;
    int32_t first_face;
    int32_t second_face;
};

class rapidCollide {
public:
    enum Mode : int { AllPairs = 1, FirstPair = 2 };

    rapidCollide() = default;
    ~rapidCollide();
    rapidCollide(const rapidCollide&) = delete;
    rapidCollide& operator=(const rapidCollide&) = delete;

    rapidCollide* RAPID_initialize();

    // A model placed by (R, T, s) puts its vertex x at s * R * x + T. Answers a RAPID_model
    // result code: Success, NotBuilt or PairMemory.
    int Collide(float R1[3][3], float T1[3], float s1, RAPID_model* m1, float R2[3][3], float T2[3],
                float s2, RAPID_model* m2, int mode);
    // Rigid placements: the matrices' upper-left 3x3 is taken as it is.
    int Collide(const Matrix& M1, RAPID_model* m1, const Matrix& M2, RAPID_model* m2, int mode);
    // Placements with a uniform scale, split out of the matrices (x component).
    int CollideWithScale(const Matrix& M1, RAPID_model* m1, const Matrix& M2, RAPID_model* m2,
                         int mode);

    int mode = AllPairs;  // what the owner passes into its queries
    int32_t first_only = 0;
    int32_t box_tests = 0;
    int32_t tri_tests = 0;
    int32_t pair_count = 0;
    int32_t pair_capacity = 0;
    tri_pair* pairs = nullptr;  // kept from query to query, only ever enlarged
    int32_t initialized = 0;
    float tri_rotation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    float tri_translation[3] = {0, 0, 0};
    float tri_scale = 1;

private:
    int collide_recursive(box* b1, box* b2, float R[3][3], float T[3], float s);
    int collideLeaves(box* b1, box* b2);
    int add_collision(int first_id, int first_face, int second_id, int second_face);
};

// 0 when box b (placed in box a's frame by B, T) overlaps box a, else the number (1 to 15) of
// the first separating axis. a and b are the half extents.
int obb_disjoint(float B[3][3], float T[3], float a[3], float b[3]);
// 1 when the triangles intersect (touching counts), else 0.
int tri_contact(const float* P1, const float* P2, const float* P3, const float* Q1, const float* Q2,
                const float* Q3);
// 0 when the axis separates the two point triples, else 1.
int project6(const float* axis, const float* p1, const float* p2, const float* p3, const float* q1,
             const float* q2, const float* q3);
