#pragma once
// What the shell kinds share when they send geometry to OpenGL: one corner's
// attributes in the fixed order colour, texture coordinates, normal,
// position, each read only when its index lies inside its array; and line
// blocks that restart every 256 lines.

#include "base/math/PointArray.h"
#include "geometry/GVertex.h"
#include "geometry/GVertexI.h"
#include "geometry/PackedNormals.h"

class GglRenderState;

namespace ShellDrawing {

// Immediate-mode blocks of lines, points and strips are cut at this size.
enum { BlockSize = 256 };

class CornerSender {
public:
    explicit CornerSender(GglRenderState& state);
    // A corner's colour stays OpenGL's current one after the draw: the colour the render state
    // holds is given back, so that a shape drawn next in an appearance already applied is not
    // drawn in it.
    ~CornerSender();

    // Sends one corner; indices outside their arrays are left out.
    void Send(GVertexI const& corner) const;
    // Per-face values sent before a face's corners.
    void FaceNormal(Point3<float> const& n) const;
    void FaceColor(Point3<float> const& c) const;

    GglRenderState& gl;
    PointArray const* positions = nullptr;
    PointArray const* normals = nullptr;           // null: no normals
    PackedNormals const* packedNormals = nullptr;  // used when normals is null
    // A flat shell's one normal, for normal indices below flatCount; used when both are null.
    Point3<float> const* flatNormal = nullptr;
    int flatCount = 0;
    bool negate = false;                 // normals sent negated
    PointArray const* colors = nullptr;  // RGB with alpha below
    Point4Array const* rgba = nullptr;   // used when colors is null
    float alpha = 1;
    mutable bool faceColours = false;  // FaceColor was called
    struct Unit {
        Array<Point3<float>> const* coords = nullptr;
        bool byVertex = false;  // indexed by the corner's position index
    };
    Unit units[GShellMaxTexUnits];
    int unitCount = 0;
};

// glBegin(mode) that is closed and reopened every BlockSize items.
class Blocks {
public:
    Blocks(GglRenderState& state, unsigned mode);
    ~Blocks();
    // Counts one item (a line or a point), cutting the block when it is full.
    void Item();

private:
    GglRenderState& gl;
    unsigned mode;
    int count = 0;
};

}  // namespace ShellDrawing
