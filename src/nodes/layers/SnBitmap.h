#pragma once
// SnBitmap: the node "Bitmap": a textured rectangle centred at the origin that always faces the
// viewer and takes its size from its texture's image: one unit per pixel with pixelMetric, else
// the image's aspect ratio at height 1; a non-negative scale component scales that side. Until an
// image with a size is known the Bitmap draws nothing, adds no box and is not picked.

#include "base/math/Matrix.h"
#include "nodes/layers/SnGeometryNode2D.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFVec.h"

class GCamera;
class SnTexture;

class SnBitmap : public SnGeometryNode2D {
    SN_NODE_DECLARE(SnBitmap);

public:
    SnBitmap();

    using SnGeometryNode2D::Do;
    // 0 without a size (the bounds of the shell otherwise, without the billboard turn).
    int Do(GBBoxTraversal& t) override;
    // Drawn once with the Shape's appearance in the billboard frame: 0 when the material is
    // invisible, -1 until an image size is known, -4 culled, -3 queued as transparent.
    int Do(GglRenderTraversal& t) override;
    // Ray-tested in the billboard frame; 0 when never sized.
    int Do(GRaySelectTraversal& t) override;

    int BuildShell(GTraversal& t) override;  // always 1

    // The rotation that turns the rectangle to face camera with the camera's up as its up;
    // worldToLocal is the inverse of the current model matrix.
    static void getMatrix(const GCamera* camera, const Matrix& worldToLocal, Matrix& result);

    // Takes the rectangle's size from texture's image; a change drops the shell and asks for a
    // new box. Nothing without an image of positive size.
    void takeImageSize(SnTexture* texture);

    SnSFVec2f scale {-1, -1};
    SnSFBool pixelMetric {true};

    // Width and height before scale; (-1, -1) until an image gave them.
    Point2d<float> imageSize {-1, -1};

private:
    // Sets both repeat fields of a texture whose repeat fields were never given to FALSE, so
    // that the image is not wrapped at the rectangle's edges.
    static void clampRepeat(GglRenderTraversal& t);
};
