// Property changes under a built shell: IndexedFaceSet and the triangle sets take the same steps
// (patch in place, leave alone or drop) and answer by their own rules: a triangle set answers 0
// when the change drops the shell or leaves it alone, 1 when it patched it or the field became
// empty; a face set answers 1 throughout.

#include <gtest/gtest.h>

#include <functional>

#include "nodes/grouping/SnSwitch.h"
#include "nodes/shape/SnCoordinate.h"
#include "nodes/shape/SnIndexedFaceSet.h"
#include "nodes/shape/SnTextureCoordinate.h"
#include "nodes/shape/SnTriangleSet.h"
#include "render/GTraversal.h"
#include "support/WarningLog.h"

namespace {

SnCoordinate* coordinates(int n)
{
    auto* c = new SnCoordinate;
    for (int i = 0; i < n; ++i)
        c->point.editValues().Append(Point3<float>(float(i), float(i % 2), float(i / 3)));
    return c;
}

SnTextureCoordinate* texCoords(int n)
{
    auto* c = new SnTextureCoordinate;
    for (int i = 0; i < n; ++i)
        c->point.editValues().Append(Point2d<float>(float(i), 0));
    return c;
}

SnNormal* normals(int n)
{
    auto* c = new SnNormal;
    for (int i = 0; i < n; ++i)
        c->vector.editValues().Append(Point3<float>(0, 0, 1));
    return c;
}

// Two triangles over six points. Shaded flat, the face set's shell is indexed with a normal per
// face; the triangle set's is plain.
void shape(SnIndexedFaceSet& node)
{
    for (int v : {0, 1, 2, -1, 3, 4, 5, -1})
        node.coordIndex.editValues().Append(v);
}
void shape(SnTriangleSet&) { }

enum class Shell { kept, dropped };
enum class Property { coord, normal, texCoord };

template <class Node> SnSFNode& fieldOf(Node& node, Property p)
{
    switch (p) {
    case Property::coord:
        return node.coord;
    case Property::normal:
        return node.normal;
    case Property::texCoord:
        break;
    }
    return node.texCoord;
}

struct Outcome {
    Shell shell;
    int answer;
};
constexpr Outcome kept1 {Shell::kept, 1}, kept0 {Shell::kept, 0};
constexpr Outcome dropped1 {Shell::dropped, 1}, dropped0 {Shell::dropped, 0};

struct Case {
    const char* what;
    Property property;
    std::function<SnNode*()> value;
    Outcome faceSet;
    Outcome triangleSet;
};

const Case cases[] = {
    {"coordinates covering the shell", Property::coord, [] { return coordinates(7); }, kept1,
     kept1},
    {"fewer coordinates", Property::coord, [] { return coordinates(3); }, dropped1, dropped0},
    {"no coordinate node", Property::coord, [] { return nullptr; }, dropped1, dropped1},
    {"normals covering the shell", Property::normal, [] { return normals(6); }, kept1, kept1},
    // The face set's shell reads one normal per face; the triangle set's one per position.
    {"a normal per face", Property::normal, [] { return normals(2); }, kept1, dropped0},
    {"fewer normals", Property::normal, [] { return normals(1); }, dropped1, dropped0},
    {"no normal node", Property::normal, [] { return nullptr; }, kept1, kept0},
    {"texture coordinates covering the shell", Property::texCoord, [] { return texCoords(6); },
     kept1, kept1},
    {"fewer texture coordinates", Property::texCoord, [] { return texCoords(2); }, dropped1,
     dropped0},
    {"no texture-coordinate node", Property::texCoord, [] { return nullptr; }, kept1, kept1},
    // A Switch showing nothing yields no node.
    {"a texture-coordinate node that yields none", Property::texCoord, [] { return new SnSwitch; },
     kept1, kept0},
    {"a node of another kind", Property::texCoord, [] { return coordinates(6); }, dropped1,
     dropped0},
};

template <class Node> void checkCase(const Case& c, const Outcome& expected)
{
    SCOPED_TRACE(c.what);
    auto* node = new Node;
    node->AddRef();
    node->coord.set(coordinates(6), false);
    shape(*node);
    GTraversal t;
    ASSERT_EQ(node->BuildShell(t), 1);
    ASSERT_NE(node->getShell(), nullptr);

    SnSFNode& field = fieldOf(*node, c.property);
    field.set(c.value(), false);
    EXPECT_EQ(node->OnFieldChanged(&field), expected.answer);
    EXPECT_EQ(node->getShell() != nullptr, expected.shell == Shell::kept);
    node->Release();
}

}  // namespace

TEST(PropertyChanges, SameStepsEachFamilyAnswersByItsRules)
{
    WarningLog log;
    for (const Case& c : cases) {
        checkCase<SnIndexedFaceSet>(c, c.faceSet);
        checkCase<SnTriangleSet>(c, c.triangleSet);
    }
}
