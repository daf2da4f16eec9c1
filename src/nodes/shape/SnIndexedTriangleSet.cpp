/*
 * Supplies triangles for three node classes by passing each one's index list to the converter for
 * its layout: triples, strips or fans. The constructors differ only in class name, so one macro
 * writes them. The messages overrides choose the warning texts, which the set and the strip set
 * share.
 */
#include "nodes/shape/SnIndexedTriangleSet.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnIndexedTriangleSet, SnGeometryNode)
SN_NODE_IMPLEMENT(SnIndexedTriangleStripSet, SnGeometryNode)
SN_NODE_IMPLEMENT(SnIndexedTriangleFanSet, SnGeometryNode)

#define SN_INDEXED_TRIANGLE_CONSTRUCTOR(Class)                                                     \
    Class::Class()                                                                                 \
    {                                                                                              \
        SnFieldRegistration r(this, fieldData, &termClass, firstInstance);                         \
        registerFields(r);                                                                         \
    }

SN_INDEXED_TRIANGLE_CONSTRUCTOR(SnIndexedTriangleSet)
SN_INDEXED_TRIANGLE_CONSTRUCTOR(SnIndexedTriangleStripSet)
SN_INDEXED_TRIANGLE_CONSTRUCTOR(SnIndexedTriangleFanSet)

void SnIndexedTriangleSet::formTriangles(int n, std::vector<GTriangle>& out,
                                         GReporter* reporter) const
{
    // The index field is read afresh at each call and no triangles are kept here, so an edited
    // list counts from the next call on.
    TrianglesOfIndexedSet(index.getValues(), index.getNum(), n, out, reporter);
}

void SnIndexedTriangleStripSet::formTriangles(int n, std::vector<GTriangle>& out,
                                              GReporter* reporter) const
{
    // A strip of k indices describes k - 2 triangles: 0 1 2 3 -1 4 5 6 holds two triangles, then
    // one.
    TrianglesOfIndexedStrips(index.getValues(), index.getNum(), n, out, reporter);
}

void SnIndexedTriangleFanSet::formTriangles(int n, std::vector<GTriangle>& out,
                                            GReporter* reporter) const
{
    // Triangles of a fan share its first index: 0 1 2 3 stands for 0 1 2 and 0 2 3.
    TrianglesOfIndexedFans(index.getValues(), index.getNum(), n, out, reporter);
}

// The set and the strip set share their texts (misspellings kept as users know them).
static const SnTriangleGeometry::Messages indexedSetMessages = {
    "IndexedTriangelSet: to few vertex normals %d  Required : %d",
    "IndexedTriangleSet: to few face normals %d  Required : %d",
    "IndexedTriangleSet %s: to few texture coordinates %d  Required : %d",
    "IndexedTriangeleSet: to few texture coordinates %d  Required : %d"};

const SnTriangleGeometry::Messages& SnIndexedTriangleSet::messages() const
{
    // The third text takes a string before its two integers, the others just two integers; an
    // edited text must keep these conversions and their order.
    return indexedSetMessages;
}

const SnTriangleGeometry::Messages& SnIndexedTriangleStripSet::messages() const
{
    return indexedSetMessages;
}

const SnTriangleGeometry::Messages& SnIndexedTriangleFanSet::messages() const
{
    // Being static, the texts outlive the call, so the returned reference stays valid.
    static const Messages text = {
        "IndexedTriangelFanSet: to few vertex normals %d  Required : %d",
        "IndexedTriangleFanSet: to few face normals %d  Required : %d",
        "IndexedTriangleFanSet %s: to few texture coordinates %d  Required : %d",
        "IndexedTriangeleFanSet: to few texture coordinates %d  Required : %d"};
    return text;
}
