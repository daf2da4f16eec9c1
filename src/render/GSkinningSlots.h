#pragma once
// GSkinningSlots: what a Humanoid hands the Joints of its skeleton during one render walk: the
// skin's rest pose, the arrays the Joints add their weighted shares to, and the joint matrix of
// the enclosing Joint. Outside a Humanoid every slot is empty.

#include <vector>

#include "base/math/Matrix.h"
#include "base/math/Point3.h"

struct GSkinningSlots {
    const Point3<float>* restCoords = nullptr;
    int restCoordCount = 0;
    std::vector<Point3<float>>* deformedCoords = nullptr;  // restCoordCount points
    const Point3<float>* restNormals = nullptr;
    int restNormalCount = 0;
    std::vector<Point3<float>>* deformedNormals = nullptr;  // restNormalCount vectors
    // The enclosing Joint's matrix (skin frame); null outside a Humanoid's skeleton pass.
    const Matrix* jointMatrix = nullptr;
    // Raised by a Joint for each skinCoordIndex entry outside the rest pose; the Humanoid
    // reports once.
    int* skippedIndexes = nullptr;
    // When set (restCoordCount entries), each Joint adds the weights it gives each point.
    std::vector<float>* weightSums = nullptr;
};
