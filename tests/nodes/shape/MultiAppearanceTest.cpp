// The MultiAppearance node: the appearance chosen by the render path, the fallbacks that apply
// nothing, a node that reaches itself, and generic walks.

#include <gtest/gtest.h>

#include "base/Ref.h"
#include "nodes/grouping/SnDrawGroup.h"
#include "nodes/grouping/SnGroup.h"
#include "nodes/grouping/SnTransform.h"
#include "nodes/shape/DrawableRenderSupport.h"
#include "nodes/shape/SnMultiAppearance.h"
#include "render/GBBoxTraversal.h"
#include "support/NodeRef.h"

namespace {

// Checks which appearance a node applies under a given render path, by the answer of Apply and the
// material left current in the traversal. Each test starts with an empty multi, fills it, and asks
// through ApplyUnder, which works on whatever node multi refers to at that moment. The last test
// draws a whole scene instead and judges its pixels.
class MultiAppearanceTest : public OffscreenGLTest {
protected:
    void SetUp() override
    {
        OffscreenGLTest::SetUp();
        multi = MakeNode<SnMultiAppearance>();
    }
    // Hands the new material back through the reference, so a test can compare that pointer with
    // the traversal's currentMaterial to learn which appearance was applied.
    SnAppearance* Appearance(SnMaterial*& material)
    {
        material = new SnMaterial;
        auto* appearance = new SnAppearance;
        appearance->material.set(material, true);
        return appearance;
    }
    // Names pair with appearances by position: after P and Q are appended, the name Q selects the
    // second child.
    void Paths(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            multi->path.editValues().Append(GString(name));
    }
    // The answer of Apply under the render path, and the material it left current.
    int ApplyUnder(const char* name, SnNode** material = nullptr)
    {
        // A new traversal for each call, so neither the path nor the current material of an
        // earlier call can pass for this one's result.
        GSnglRenderTraversal t;
        t.renderState = &gl();
        t.InitializeAttributes();
        t.SetRenderPath(GStringT<char>(name));
        const int answer = multi->Apply(t);
        if (material)
            *material = t.currentMaterial;
        return answer;
    }

    Ref<SnMultiAppearance> multi;
};

}  // namespace

TEST_F(MultiAppearanceTest, RenderPathPicksTheAppearance)
{
    SnMaterial *a = nullptr, *b = nullptr;
    multi->addChild(Appearance(a));
    multi->addChild(Appearance(b));
    Paths({"P", "Q"});
    SnNode* applied = nullptr;
    struct Case {
        const char* path;
        SnMaterial* expected;
    };
    // Q is the second name and gives the second appearance. The empty path and the lower-case q
    // match no name, as the comparison minds case, and fall back to the first appearance.
    for (const Case& c : {Case {"Q", b}, Case {"P", a}, Case {"", a}, Case {"q", a}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ApplyUnder(c.path, &applied), 0);
        EXPECT_EQ(applied, c.expected);
    }
}

TEST_F(MultiAppearanceTest, EntriesThatApplyNothing)
{
    SnMaterial* a = nullptr;
    EXPECT_EQ(ApplyUnder(""), GDO_NOTHING);  // no appearances
    multi->addChild(Appearance(a));
    // Three names for one appearance: Q and R match at positions 1 and 2, where no appearance
    // stands, so nothing is applied. S matches no name and takes the first appearance, hence the
    // answer 0.
    Paths({"P", "Q", "R"});
    EXPECT_EQ(ApplyUnder("Q"), GDO_NOTHING);
    EXPECT_EQ(ApplyUnder("R"), GDO_NOTHING);
    EXPECT_EQ(ApplyUnder("S"), 0);

    // A Material is accepted as an entry and never applied.
    Ref<SnMultiAppearance> other = MakeNode<SnMultiAppearance>();
    EXPECT_EQ(other->addChild(new SnMaterial), 1);
    multi = other.get();
    EXPECT_EQ(ApplyUnder(""), GDO_NOTHING);
}

TEST_F(MultiAppearanceTest, NestedChoosesAgainAndALoopAnswersMinusOne)
{
    SnMaterial *a = nullptr, *b = nullptr;
    auto* inner = new SnMultiAppearance;
    inner->addChild(Appearance(a));
    inner->addChild(Appearance(b));
    inner->path.editValues().Append(GString("P"));
    inner->path.editValues().Append(GString("Q"));
    // The outer node has no names, so it falls back to its only entry, the inner node, which reads
    // the same render path and finds Q at position 1.
    multi->addChild(inner);
    SnNode* applied = nullptr;
    EXPECT_EQ(ApplyUnder("Q", &applied), 0);
    EXPECT_EQ(applied, b);

    // A node that reaches itself answers -1 instead of recursing.
    Ref<SnMultiAppearance> loop = MakeNode<SnMultiAppearance>();
    loop->appearances.append(loop.get());
    multi = loop.get();
    EXPECT_EQ(ApplyUnder(""), GDO_NOTHING);
    GTraversal all;
    // A walk over everything must also end on the loop.
    all.traverseAll = true;
    EXPECT_EQ(loop->Traverse(all), 0);
    loop->appearances.deleteAll();  // break the loop so the node can go
}

namespace {

class MultiAppearanceDrawTest : public DrawableRenderTest { };

}  // namespace

TEST_F(MultiAppearanceDrawTest, OneShapeUnderTwoDrawGroupsTakesEachGroupsAppearance)
{
    SnMaterial *red = nullptr, *green = nullptr;
    auto appearance = [](SnMaterial*& material, const Point3<float>& colour) {
        material = new SnMaterial;
        material->diffuseColor.setValue(colour);
        auto* a = new SnAppearance;
        a->material.set(material, true);
        return a;
    };
    auto* multi = new SnMultiAppearance;
    multi->addChild(appearance(red, Point3<float>(1, 0, 0)));
    multi->addChild(appearance(green, Point3<float>(0, 1, 0)));
    multi->path.editValues().Append(GString("P"));
    multi->path.editValues().Append(GString("Q"));
    auto* shape = new SnShape;
    shape->appearance.set(multi, true);
    auto* box = new SnBox;
    box->size.setValue(Point3<float>(0.8f, 0.8f, 0.8f));
    shape->geometry.set(box, true);

    Ref<SnGroup> scene = MakeNode<SnGroup>();
    // The groups come in the order Q, P while the names are listed P, Q, so a choice made by
    // position, or one left over from the first group, would give the wrong colours.
    for (auto [name, x] : {std::pair {"Q", -1.0f}, {"P", 1.0f}}) {
        auto* place = new SnTransform;
        place->translation.setValue(Point3<float>(x, 0, 0));
        place->addChild(shape);
        auto* group = new SnDrawGroup;
        group->path.setValue(GString(name));
        group->addChild(place);
        scene->addChild(group);
    }
    Draw(scene.get());
    const Rgba left = ReadPixel(19, 32), right = ReadPixel(45, 32);
    EXPECT_TRUE(left[1] > 150 && left[0] < 30) << Show(left);     // under Q: green
    EXPECT_TRUE(right[0] > 150 && right[1] < 30) << Show(right);  // under P: red
}
