/*
 * Turns the pixels of one image into the heights of an elevation grid and those of another into
 * its vertex colours, leaving the mesh to the base grid. Drawing first asks both images for their
 * pictures. A build then writes heights, dimensions and spacing into the node's own fields and
 * runs the base build on them, so values set there by hand last only until the next build with a
 * usable picture. Pixels are read under the picture's mutex.
 */
#include "nodes/shape/SnImageElevationGrid.h"

#include <mutex>

#include "nodes/texture/SnImage.h"
#include "render/GNode.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/Image.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnImageElevationGrid, SnElevationGrid)

SnImageElevationGrid::SnImageElevationGrid()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    // The height image gives the grid its size and spacing.
    xSpacing.editValue() = 0;
    zSpacing.editValue() = 0;
    heightScale.editValue() = 1;
    const SnFieldType exposed = SnFieldKindExposedField;
    r.field("xDimension", xDimension, exposed);
    r.field("xSpacing", xSpacing, exposed);
    r.field("zDimension", zDimension, exposed);
    r.field("zSpacing", zSpacing, exposed);
    r.field("color", color, exposed);
    r.field("colorPerVertex", colorPerVertex, exposed);
    r.field("normal", normal, exposed);
    r.field("normalPerVertex", normalPerVertex, exposed);
    r.field("texCoord", texCoord, exposed);
    r.field("ccw", ccw, exposed);
    r.field("solid", solid, exposed);
    r.field("creaseAngle", creaseAngle, exposed);
    r.field("height", height, exposed);
    r.field("heightScale", heightScale, exposed);
    r.field("heightImage", heightImage, exposed);
    r.field("colorImage", colorImage, exposed);
    r.field("colorPerHeight", colorPerHeight, exposed);
    r.field("useTransparentQuality", useTransparentQuality, exposed);
    addMetadataField(r);
    // Not a built-in type: the X3D writer declares it as an extension.
    clearFlags(interfaceFixed);
}

namespace {

// The field's node is taken as it stands, without evaluating it: only a node that is itself an
// SnImage counts, and an empty field gives null.
SnImage* ImageNode(const SnSFNode& field)
{
    SnNode* node = field.getValue();
    return node && node->IsA(SnImage::info) ? static_cast<SnImage*>(node) : nullptr;
}

}  // namespace

int SnImageElevationGrid::Do(GglRenderTraversal& t)
{
    // Asked on each draw, not just when a shell is built; the returned pictures are not needed
    // here.
    for (const SnSFNode* field : {&heightImage, &colorImage})
        if (SnImage* image = ImageNode(*field))
            image->getImage(t);
    return SnElevationGrid::Do(t);
}

int SnImageElevationGrid::BuildShell(GTraversal& t)
{
    // Dropped first, so that each early return below leaves the node without a shell instead of
    // with an outdated one.
    SetShell(nullptr);
    SnImage* node = ImageNode(heightImage);
    if (!node)
        return -1;
    SnSFImage* picture = node->getImage(t);
    if (!picture)
        return 0;
    bool usable;
    {
        // Held only while the pixels are copied into the height field; the base build then works
        // from the fields, with the lock released.
        std::lock_guard<std::recursive_mutex> lock(picture->getMutex());
        usable = setGridFromImage(picture->getValue());
    }
    return usable ? SnElevationGrid::BuildShell(t) : 0;
}

int SnImageElevationGrid::ComputeVertexColors(GTraversal& t, PointArray& colors)
{
    SnImage* node = ImageNode(colorImage);
    SnSFImage* picture = node ? node->getImage(t) : nullptr;
    if (!picture)
        return 0;
    std::lock_guard<std::recursive_mutex> lock(picture->getMutex());
    // Sampled at the grid's current dimensions, so the colour image may differ in size from the
    // height image.
    return SampleVertexColors(picture->getValue(), xDimension.getValue(), zDimension.getValue(),
                              colors) > 0
        ? 1
        : 0;
}

// With heightScale 10, a first component of 51 becomes a height of 2. A 4 by 2 image makes 8
// heights, spaced 0.25 in x and 0.5 in z.
bool SnImageElevationGrid::setGridFromImage(const Image& image)
{
    const int64_t count = Image::ByteCount(image.width, image.height, image.components);
    if (image.width < 1 || image.height < 1 || image.components < 1 || count <= 0 || !image.pixels)
        return false;
    const int pixels = image.width * image.height;
    const float factor = heightScale.getValue() / 255.0f;
    auto& values = height.editValues();
    values.Resize(pixels);
    // The offset is computed in 64 bits, since pixels times components can pass the int range when
    // the pixel count alone does not.
    for (int k = 0; k < pixels; ++k)
        values[k] = float(image.pixels[int64_t(k) * image.components]) * factor;
    // The values were written in place, so the field is marked and notified by hand. A changed
    // field drops the shell, which is why all of this must come before the base build installs
    // one.
    height.setDefault(false);
    height.OnChanged();
    xDimension.setValue(image.width);
    xSpacing.setValue(1.0f / float(image.width));
    zDimension.setValue(image.height);
    zSpacing.setValue(1.0f / float(image.height));
    return true;
}

int SnImageElevationGrid::SampleVertexColors(const Image& image, int columns, int rows,
                                             PointArray& colors)
{
    const int64_t count = Image::ByteCount(image.width, image.height, image.components);
    // The grid size is multiplied in 64 bits and limited before the int product in Resize is
    // formed.
    if (image.width < 1 || image.height < 1 || image.components < 1 || count <= 0 ||
        !image.pixels || columns < 1 || rows < 1 || int64_t(columns) * rows > maxGridVertices)
        return 0;
    const bool sameSize = image.width == columns && image.height == rows;
    colors.Resize(columns * rows);
    for (int z = 0; z < rows; ++z)
        for (int x = 0; x < columns; ++x) {
            // First and last rows map to the image's first and last, rounding down between: 3 rows
            // over an image 4 high read rows 0, 1 and 3. A single row reads row 0, which also
            // avoids dividing by zero.
            const int64_t row = sameSize ? z
                : rows > 1               ? int64_t(image.height - 1) * z / (rows - 1)
                                         : 0;
            const int64_t column = sameSize ? x
                : columns > 1               ? int64_t(image.width - 1) * x / (columns - 1)
                                            : 0;
            const unsigned char* p = image.pixels + (row * image.width + column) * image.components;
            const float scale = 1.0f / 255.0f;
            // Below three components the first is repeated as grey; a second or fourth component
            // is not read.
            colors[z * columns + x] = image.components < 3
                ? Point3<float>(p[0] * scale, p[0] * scale, p[0] * scale)
                : Point3<float>(p[0] * scale, p[1] * scale, p[2] * scale);
        }
    return colors.getLength();
}
