/*
 * Gives the three non-indexed triangle nodes what their shared geometry base leaves open. Each
 * constructor enters the node's fields; the overrides then tell the base whether there is face
 * data, turn the coordinate count into triangles and supply the warning texts. The triangle rules
 * themselves sit in the TrianglesOf functions, to which the strip and fan nodes pass their count
 * lists.
 */
#include "nodes/shape/SnTriangleSet.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnTriangleSet, SnGeometryNode)
SN_NODE_IMPLEMENT(SnTriangleStripSet, SnGeometryNode)
SN_NODE_IMPLEMENT(SnTriangleFanSet, SnGeometryNode)

SnTriangleSet::SnTriangleSet()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerFields(r, nullptr, nullptr);
}

SnTriangleStripSet::SnTriangleStripSet()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    // The count field is handed over by address, so it has to be this object's own member.
    registerFields(r, "stripCount", &stripCount);
}

SnTriangleFanSet::SnTriangleFanSet()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerFields(r, "fanCount", &fanCount);
}

bool SnTriangleSet::hasFaceData(int n) const
{
    // With n = 7 this passes and formTriangles makes two triangles, reporting the shortfall for
    // the seventh point.
    return n > 2;
}

void SnTriangleSet::formTriangles(int n, std::vector<GTriangle>& out, GReporter* reporter) const
{
    TrianglesOfSet(n, out, reporter);
}

const SnTriangleGeometry::Messages& SnTriangleSet::messages() const
{
    // The texts stand in the order of Messages, and their conversions must match the arguments
    // noted there. The face-normal text is null because usesFaceNormals stays false for this
    // class.
    static const Messages text = {"TriangleSet: to few vertex normals %d  Required : %d", nullptr,
                                  "TriangleSet %s: to few texture coordinates %d  Required : %d",
                                  "TriangleSet: to few texture coordinates %d  Required : %d"};
    return text;
}

bool SnTriangleStripSet::hasFaceData(int) const
{
    // Looks only for the presence of a count, not its value: a single count of 2 passes here and
    // still yields no triangle.
    return stripCount.getNum() > 0;
}

void SnTriangleStripSet::formTriangles(int n, std::vector<GTriangle>& out,
                                       GReporter* reporter) const
{
    TrianglesOfStrips(stripCount.getValues(), stripCount.getNum(), n, out, reporter);
}

const SnTriangleGeometry::Messages& SnTriangleStripSet::messages() const
{
    static const Messages text = {
        "TriangleStripSet: to few vertex normals %d  Required : %d", nullptr,
        "TriangleStripSet %s: to few texture coordinates %d  Required : %d",
        "TriangleStripSet: to few texture coordinates %d  Required : %d"};
    return text;
}

bool SnTriangleFanSet::hasFaceData(int) const
{
    return fanCount.getNum() > 0;
}

void SnTriangleFanSet::formTriangles(int n, std::vector<GTriangle>& out, GReporter* reporter) const
{
    TrianglesOfFans(fanCount.getValues(), fanCount.getNum(), n, out, reporter);
}

const SnTriangleGeometry::Messages& SnTriangleFanSet::messages() const
{
    static const Messages text = {"TriangleFanSet: to few vertex normals %d  Required : %d",
                                  nullptr,
                                  "TriangleFanSet %s: to few texture coordinates %d  Required : %d",
                                  "TriangleFanSet: to few texture coordinates %d  Required : %d"};
    return text;
}
