// Switch and LOD: the selection rule, what the plain and path traversals visit, evaluation, and
// the "children" alias of the VRML97 nodes.

#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

#include "GroupingTestSupport.h"
#include "nodes/grouping/SnLOD.h"
#include "nodes/grouping/SnSwitch.h"
#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "scenegraph/SnMetadata.h"

namespace {

// Records the nodes a traversal reaches below the root, with the child index of the path
// element above each (-2 for a plain traversal).
template <class Base> class Recording : public Base {
public:
    // Counts the nesting of Do calls. Base::Do reaches the children by calling Do again, so depth
    // is 0 for the root alone, and a node is recorded before the nodes below it.
    int Do(GNode* node) override
    {
        if (depth++ > 0) {
            // Read before Base::Do runs, while currentPath still names the element above this
            // node. A plain traversal has no path, so the pointer is null and -2 is stored.
            const GPathElement* above = this->currentPath;
            visits.push_back({static_cast<SnNode*>(node), above ? above->index : -2});
        }
        const int result = Base::Do(node);
        // Must balance the increment above, or a second traversal with the same recorder would
        // count its root as a child.
        depth--;
        return result;
    }
    int depth = 0;
    std::vector<std::pair<SnNode*, int>> visits;
};

struct Choice {
    int which;
    bool visitAll;
    std::vector<int> visited;  // indexes of the choices reached
    int eval;                  // -2 null, -3 the switch itself, else the index
};

// GoogleTest finds this by argument lookup and uses it to name the failing case.
void PrintTo(const Choice& c, std::ostream* os)
{
    *os << "whichChoice " << c.which << (c.visitAll ? " visit-all" : "");
}

class SwitchRule : public ::testing::TestWithParam<Choice> { };

// Both Switch classes, both traversal kinds, one table of cases.
template <class SwitchClass> void checkSwitch(const Choice& c, SnMFNode SwitchClass::*list)
{
    SwitchClass* sw = make<SwitchClass>();
    SnGroup* nodes[3];
    for (int i = 0; i < 3; i++) {
        // All three groups are made, though nodes[1] never enters the list. The release loop below
        // can then treat them alike, and a wrong visit to nodes[1] would show up as a mismatch.
        nodes[i] = make<SnGroup>();
        if (i != 1)  // index 1 stays null
            (sw->*list).SetAt(i, nodes[i], false);
    }
    sw->whichChoice.setValue(c.which);

    Recording<GTraversal> plain;
    plain.traverseAll = c.visitAll;
    sw->Traverse(plain);
    Recording<GPathTraversal> path;
    path.traverseAll = c.visitAll;
    sw->Traverse(path);

    // One list of indexes gives both expectations. For whichChoice -3 the visited list {0, 2}
    // becomes (nodes[0], -2), (nodes[2], -2) for the plain walk and (nodes[0], 0), (nodes[2], 2)
    // for the path walk. The path index is thus the position in the list, with the null entry
    // counted.
    std::vector<std::pair<SnNode*, int>> plainExpected, pathExpected;
    for (int i : c.visited) {
        plainExpected.push_back({nodes[i], -2});
        pathExpected.push_back({nodes[i], i});
    }
    EXPECT_EQ(plain.visits, plainExpected);
    EXPECT_EQ(path.visits, pathExpected);
    // The path must be unwound completely once the walk is over.
    EXPECT_EQ(path.currentPath, nullptr);

    // Null remains the expectation for eval -2 and for eval 1, whose entry is null.
    SnNode* expected = nullptr;
    if (c.eval == -3)
        expected = sw;
    else if (c.eval >= 0 && c.eval != 1)  // entry 1 is null
        expected = nodes[c.eval];
    EXPECT_EQ(sw->Eval(false), expected);
    // With true, Eval answers the switch itself in each case of the table, even where nothing is
    // chosen.
    EXPECT_EQ(sw->Eval(true), sw);
    for (SnGroup* n : nodes)
        n->Release();
    sw->Release();
}

TEST_P(SwitchRule, VRML97Switch)
{
    checkSwitch<SnSwitch>(GetParam(), &SnSwitch::choice);
}
TEST_P(SwitchRule, X3DSwitch)
{
    checkSwitch<SnSwitchX3D>(GetParam(), &SnSwitchX3D::children);
}

// The last two rows show that traverseAll widens the walk but not the evaluation: with whichChoice
// 0 both groups are visited, yet Eval(false) still gives entry 0. whichChoice -3 visits both
// without traverseAll, while -2 acts like -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, SwitchRule,
    ::testing::Values(Choice {-1, false, {}, -2}, Choice {0, false, {0}, 0},
                      Choice {2, false, {2}, 2}, Choice {1, false, {}, 1},  // a null entry
                      Choice {3, false, {}, -2},                            // n: nothing
                      Choice {-2, false, {}, -2}, Choice {-3, false, {0, 2}, -3},
                      Choice {-1, true, {0, 2}, -2}, Choice {0, true, {0, 2}, 0}));

}  // namespace

TEST(SnSwitch, ChildrenNamesChoiceAndAddChildFillsIt)
{
    SnSwitch* sw = make<SnSwitch>();
    // The lookup must return the address of the choice field itself, so that a write through
    // either name reaches the same list.
    EXPECT_EQ(sw->getField("children"), &sw->choice);
    EXPECT_EQ(sw->getField("nothing"), nullptr);
    SnGroup* child = make<SnGroup>();
    EXPECT_EQ(sw->addChild(child), 1);
    EXPECT_EQ(sw->choice.get1(0), child);
    SnMetadataSet* meta = make<SnMetadataSet>();
    // addChild also returns 1 for a metadata node but stores it in the metadata field, so choice
    // keeps its single entry.
    EXPECT_EQ(sw->addChild(meta), 1);
    EXPECT_EQ(sw->metadata.getValue(), meta);
    EXPECT_EQ(sw->choice.getNum(), 1);
    meta->Release();
    child->Release();
    sw->Release();

    SnSwitchX3D* x3d = make<SnSwitchX3D>();
    EXPECT_EQ(x3d->getField("children"), &x3d->children);
    x3d->Release();
}

TEST(SnLOD, LevelsFollowTheLastDrawnLevel)
{
    SnLOD* lod = make<SnLOD>();
    EXPECT_EQ(lod->getField("children"), &lod->level);
    SnGroup* fine = make<SnGroup>();
    SnGroup* coarse = make<SnGroup>();
    lod->addChild(fine);
    lod->addChild(coarse);

    GTraversal t;
    // Evaluation and traversal differ before the first drawing: Eval has no level to give, while a
    // walk falls back to level 0.
    EXPECT_EQ(lod->Eval(t), nullptr);  // never drawn
    Recording<GTraversal> plain;
    lod->Traverse(plain);
    ASSERT_EQ(plain.visits.size(), 1u);  // level 0 alone
    EXPECT_EQ(plain.visits[0].first, fine);

    // Set by hand in place of drawing. Both Eval and the walk now follow it, and the path carries
    // the level's index, 1.
    lod->currentLevel = 1;
    EXPECT_EQ(lod->Eval(t), coarse);
    Recording<GPathTraversal> path;
    lod->Traverse(path);
    ASSERT_EQ(path.visits.size(), 1u);
    EXPECT_EQ(path.visits[0], std::make_pair(static_cast<SnNode*>(coarse), 1));

    Recording<GPathTraversal> all;
    // With traverseAll the current level no longer limits the walk, so both levels are visited.
    all.traverseAll = true;
    lod->Traverse(all);
    EXPECT_EQ(all.visits.size(), 2u);
    coarse->Release();
    fine->Release();
    lod->Release();
}
