// Property changes under a built shell: IndexedFaceSet and the triangle sets take the same steps
// (patch in place, leave alone or drop) and answer by their own rules: a triangle set answers 0
// when the change drops the shell or leaves it alone, 1 when it patched it or the field became
// empty; a face set answers 1 throughout. A shell patched in place is marked dynamic; a change
// that leaves too few values drops it.

#include <gtest/gtest.h>

#include <functional>

#include "ShapeInputs.h"
#include "geometry/GShell.h"
#include "nodes/grouping/SnSwitch.h"
#include "nodes/shape/SnColor.h"
#include "nodes/shape/SnCoordinate.h"
#include "nodes/shape/SnIndexedFaceSet.h"
#include "nodes/shape/SnIndexedLineSet.h"
#include "nodes/shape/SnLineSet.h"
#include "nodes/shape/SnPointSet.h"
#include "nodes/shape/SnTextureCoordinate.h"
#include "nodes/shape/SnTriangleSet.h"
#include "render/GTraversal.h"
#include "support/WarningLog.h"

namespace {

SnCoordinate* spreadPoints(int n)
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

struct ChangeCase {
    const char* what;
    Property property;
    std::function<SnNode*()> value;
    Outcome faceSet;
    Outcome triangleSet;
};

const ChangeCase cases[] = {
    {"coordinates covering the shell", Property::coord, [] { return spreadPoints(7); }, kept1,
     kept1},
    {"fewer coordinates", Property::coord, [] { return spreadPoints(3); }, dropped1, dropped0},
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
    {"a node of another kind", Property::texCoord, [] { return spreadPoints(6); }, dropped1,
     dropped0},
};

template <class Node> void checkCase(const ChangeCase& c, const Outcome& expected)
{
    SCOPED_TRACE(c.what);
    auto* node = new Node;
    node->AddRef();
    node->coord.set(spreadPoints(6), false);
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
    for (const ChangeCase& c : cases) {
        checkCase<SnIndexedFaceSet>(c, c.faceSet);
        checkCase<SnTriangleSet>(c, c.triangleSet);
    }
}

namespace {

// Changes the values of a property node in place: the same count, or only the first three.
template <class Field> void changeValues(Field& field, bool shorten)
{
    if (shorten) {
        field.editValues().Resize(3);
        field.OnChanged();
    } else {
        const auto second = field[1];
        field.set1(0, second);
    }
}

struct DynamicCase {
    const char* what;
    // Makes the node with six-value property nodes and answers the change of one of them.
    std::function<SnGeometryNode*(std::function<void(bool)>&)> make;
};

template <class Node> Node* withPoints(std::function<void(bool)>& change, bool changeCoord)
{
    auto* node = new Node;
    SnCoordinate* points = spreadPoints(6);
    node->coord.set(points, false);
    SnColor* c = colours(6);
    node->color.set(c, false);
    if (changeCoord)
        change = [points](bool shorten) { changeValues(points->point, shorten); };
    else
        change = [c](bool shorten) { changeValues(c->color, shorten); };
    return node;
}

// The face set's colours change unless p names another property.
SnIndexedFaceSet* faceSet(std::function<void(bool)>& change, const Property* p)
{
    SnIndexedFaceSet* node = withPoints<SnIndexedFaceSet>(change, p && *p == Property::coord);
    shape(*node);
    SnNormal* n = normals(6);
    SnTextureCoordinate* tc = texCoords(6);
    node->normal.set(n, false);
    node->texCoord.set(tc, false);
    if (p && *p == Property::normal)
        change = [n](bool shorten) { changeValues(n->vector, shorten); };
    if (p && *p == Property::texCoord)
        change = [tc](bool shorten) { changeValues(tc->point, shorten); };
    return node;
}

const DynamicCase dynamicCases[] = {
    {"face set coordinates",
     [](auto& c) {
         const Property p = Property::coord;
         return faceSet(c, &p);
     }},
    {"face set colours", [](auto& c) { return faceSet(c, nullptr); }},
    {"face set normals",
     [](auto& c) {
         const Property p = Property::normal;
         return faceSet(c, &p);
     }},
    {"face set texture coordinates",
     [](auto& c) {
         const Property p = Property::texCoord;
         return faceSet(c, &p);
     }},
    {"triangle set coordinates", [](auto& c) { return withPoints<SnTriangleSet>(c, true); }},
    {"triangle set colours", [](auto& c) { return withPoints<SnTriangleSet>(c, false); }},
    {"indexed line set coordinates",
     [](auto& c) {
         auto* node = withPoints<SnIndexedLineSet>(c, true);
         for (int v : {0, 1, 2, 3, 4, 5})
             node->coordIndex.editValues().Append(v);
         return node;
     }},
    {"indexed line set colours",
     [](auto& c) {
         auto* node = withPoints<SnIndexedLineSet>(c, false);
         for (int v : {0, 1, 2, 3, 4, 5})
             node->coordIndex.editValues().Append(v);
         return node;
     }},
    {"line set coordinates",
     [](auto& c) {
         auto* node = withPoints<SnLineSet>(c, true);
         node->vertexCount.editValues().Append(6);
         return node;
     }},
    {"line set colours",
     [](auto& c) {
         auto* node = withPoints<SnLineSet>(c, false);
         node->vertexCount.editValues().Append(6);
         return node;
     }},
    {"point set coordinates", [](auto& c) { return withPoints<SnPointSet>(c, true); }},
    {"point set colours", [](auto& c) { return withPoints<SnPointSet>(c, false); }},
};

}  // namespace

TEST(PropertyChanges, APatchedShellIsMarkedDynamicAndTooFewValuesDropIt)
{
    WarningLog log;
    for (const DynamicCase& c : dynamicCases) {
        SCOPED_TRACE(c.what);
        std::function<void(bool)> change;
        Ref<SnGeometryNode> node(c.make(change));
        GTraversal t;
        ASSERT_EQ(node->BuildShell(t), 1);
        GShell* shell = node->getShell();
        ASSERT_NE(shell, nullptr);
        EXPECT_FALSE(shell->IsDynamic());  // a fresh build is not

        change(false);
        EXPECT_EQ(node->getShell(), shell);
        EXPECT_TRUE(shell->IsDynamic());
        // A translucent element of the shape is then never taken for the one of an earlier frame.
        EXPECT_TRUE(node->RewrittenWhileDrawn());

        change(true);
        EXPECT_EQ(node->getShell(), nullptr);
    }
}
