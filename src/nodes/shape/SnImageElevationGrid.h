#pragma once
// SnImageElevationGrid: an elevation grid whose heights (and optionally colours) come from the
// pixels of Image nodes. No node type name creates it; every field is exposed, and its type is an
// extension the X3D writer declares.

#include "nodes/shape/SnElevationGrid.h"

struct Image;
class SnSFImage;

class SnImageElevationGrid : public SnElevationGrid {
    SN_NODE_DECLARE(SnImageElevationGrid);

public:
    SnImageElevationGrid();

    using SnElevationGrid::Do;
    // Lets the height and colour images load in the render walk, then draws as a grid.
    int Do(GglRenderTraversal& t) override;
    // Builds from the height image's pixels; -1 without an Image node in heightImage, 0 (no
    // shell; the next walk asks again) while its picture is not there.
    int BuildShell(GTraversal& t) override;
    // Colours from colorImage, one per vertex; 0 without a usable picture.
    int ComputeVertexColors(GTraversal& t, PointArray& colors) override;

    // Heights from the first component of every pixel, in stored order, scaled by
    // heightScale / 255; the grid becomes width by height vertices spaced 1/width and 1/height.
    // False for an image without pixels or with a non-positive size.
    bool setGridFromImage(const Image& image);
    // One colour per vertex of a columns by rows grid: the pixels in order when the sizes agree,
    // else pixel ((W - 1) x / (columns - 1), (H - 1) z / (rows - 1)). Grey from one or two
    // components, red, green and blue from three or four. Answers how many colours were made.
    static int SampleVertexColors(const Image& image, int columns, int rows, PointArray& colors);

    SnSFFloat heightScale;
    SnSFNode heightImage;
    SnSFNode colorImage;
    SnSFBool colorPerHeight;  // kept and written; nothing depends on it
};
