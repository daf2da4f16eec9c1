#pragma once
// GBspFaceTree: a space-partition tree over the world-space triangles of a group of overlapping
// transparent shapes, walked back to front from the eye so that the blended triangles of several
// shapes interleave. A triangle is never split: one that crosses a node's plane stays at that
// node. Consecutive triangles of one shape are drawn in one indexed call.
//
// Children and records are shared pointers, and every walk holds its own references: a shape
// removed from the tree while the tree is being drawn stays alive until the walk has passed it.

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "base/math/Matrix.h"
#include "base/math/Point3.h"

class GglRenderTraversal;
class GTransparentElement;

class GBspFaceTree {
public:
    // The triangles of one element at one node: corner indices, three per triangle, each
    // triangle followed by its reversed twin for two-sided geometry.
    struct Record {
        explicit Record(GTransparentElement* e);
        ~Record();
        Record(const Record&) = delete;
        Record& operator=(const Record&) = delete;
        std::vector<uint32_t> triangles;
        GTransparentElement* element;  // counted
    };

    GBspFaceTree() = default;
    ~GBspFaceTree();
    GBspFaceTree(const GBspFaceTree&) = delete;
    GBspFaceTree& operator=(const GBspFaceTree&) = delete;

    // Inserts the triangles of e's shell under its model matrix (all of them when triangles is
    // null: e's face record is made first). Elements whose geometry is no geometry node with a
    // shell are ignored.
    void AddObjectToTree(const std::vector<uint32_t>* triangles, GTransparentElement* e,
                         GglRenderTraversal& t);
    // Removes the records of every element with e's key from the subtree; a child left without
    // records or children is deleted. `empty` tells the caller whether this node is.
    void DeleteObjectFromTree(GTransparentElement* e);
    // Draws the subtree back to front from the world eye point; `top` (the root's call) draws
    // the last batch and resets the shared batch.
    void Draw(GglRenderTraversal& t, const Point3<float>* eye, bool top);
    // Draws this node's records into the shared batch.
    void DrawList(GglRenderTraversal& t);

    // Where the triangle at corners[0..2] of e lies against the plane: 1 in front, 2 behind,
    // 3 on it, 4 spanning.
    int ClassifyPolygon(const uint32_t* corners, const GTransparentElement& e) const;

    // Triangles held by the subtree (twins not counted), and records by the subtree.
    int FaceCount() const;
    int RecordCount() const;

    float plane[4] = {0, 0, 0, 0};
    std::shared_ptr<GBspFaceTree> front, back;
    bool empty = false;
    std::deque<std::shared_ptr<Record>> records;

private:
    void Insert(const std::vector<uint32_t>& triangles, GTransparentElement* e);
    bool PlaneIsZero() const { return !plane[0] && !plane[1] && !plane[2] && !plane[3]; }
    double Distance(const Point3<float>& p) const;
    Point3<float> Corner(const GTransparentElement& e, uint32_t index) const;
    static bool DeleteFromChild(std::shared_ptr<GBspFaceTree>& child, GTransparentElement* e);
};
