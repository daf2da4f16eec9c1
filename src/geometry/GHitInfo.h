#pragma once
// GHitInfo: one hit of a ray selection: what was hit, where (along the world ray, in the hit
// node's frame and in the world), the face, triangle and interpolated surface values of an exact
// face hit, and what applies to the hit: its node path, the innermost Inline above it and the
// sensors, Anchors and Collision nodes of the innermost group on its path that holds any.

#include <cstdint>
#include <vector>

#include "base/math/BBox3.h"
#include "base/math/Matrix.h"
#include "base/math/Point3.h"
#include "scenegraph/SnPath.h"

class GNode;
class SnNode;
struct MatrixAndInverse;

class GHitInfo {
public:
    static constexpr int kMaxTexCoordSets = 8;

    // The frame of a sensor found on the hit path: the accumulated matrix down to the innermost
    // group (or prototype instance) on the path that holds the sensor, with its inverse. Answers
    // 0, leaving the identity, when the path is empty or no element holds the sensor.
    int GetSensorMatrix(SnNode* sensor, MatrixAndInverse& out) const;

    GNode* node = nullptr;  // the shell of a geometry node, or the node hit by its box
    SnPath path;            // from the scene root, when the selection records paths
    float distance = 0;     // along the world ray
    Point3<float> localPoint;
    Point3<float> worldPoint;
    BBox3<float> bbox;  // the box hit, for box hits
    int32_t faceIndex = -1;
    int32_t vertexIndex[3] = {-1, -1, -1};
    float barycentric[2] = {};  // weights of the second and third vertex
    Point3<float> faceNormal;
    Point3<float> normal;
    float color[3] = {-1, 0, 0};  // red -1: the shell has no colours
    int32_t texCoordCount = 0;
    Point3<float> texCoord[kMaxTexCoordSets];
    SnNode* inlineNode = nullptr;
    std::vector<SnNode*> sensors;
    SnNode* layer = nullptr;
    int32_t viewport[4] = {0, 0, -1, 0};  // width -1: no layer viewport
    Matrix matrix;                        // the hit node's frame to the world
};
