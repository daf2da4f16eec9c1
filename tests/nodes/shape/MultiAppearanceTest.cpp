// The MultiAppearance node: the appearance chosen by the render path, the fallbacks that apply
// nothing, a node that reaches itself, and generic walks.

#include <gtest/gtest.h>

#include "base/Ref.h"
#include "nodes/shape/DrawableRenderSupport.h"
#include "nodes/shape/SnMultiAppearance.h"
#include "render/GBBoxTraversal.h"
#include "support/NodeRef.h"

namespace {

class MultiAppearanceTest : public OffscreenGLTest {
protected:
    void SetUp() override
    {
        OffscreenGLTest::SetUp();
        multi = MakeNode<SnMultiAppearance>();
    }
    SnAppearance* Appearance(SnMaterial*& material)
    {
        material = new SnMaterial;
        auto* appearance = new SnAppearance;
        appearance->material.set(material, true);
        return appearance;
    }
    void Paths(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            multi->path.editValues().Append(GString(name));
    }
    // The answer of Apply under the render path, and the material it left current.
    int ApplyUnder(const char* name, SnNode** material = nullptr)
    {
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
    all.traverseAll = true;
    EXPECT_EQ(loop->Traverse(all), 0);
    loop->appearances.deleteAll();  // break the loop so the node can go
}
