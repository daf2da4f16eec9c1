// Worlds read from classic text into the grouping nodes: field values, children shared through
// DEF/USE, paths with child indexes, and the corpus without unknown grouping types.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "GroupingTestSupport.h"
#include "nodes/grouping/SnAnchor.h"
#include "nodes/grouping/SnBillboard.h"
#include "nodes/grouping/SnCollision.h"
#include "nodes/grouping/SnLOD.h"
#include "nodes/grouping/SnSwitch.h"
#include "nodes/grouping/SnTransform.h"
#include "player/SnInline.h"
#include "render/GPathElement.h"
#include "render/GPathTraversal.h"

namespace {

// Shared by three tests, which rely on its exact order and counts. T1 appears twice under Root,
// and Inner hangs both below Sw and below L, so moving or adding an entry changes the expected
// child indexes and paths.
const char* const world = R"(#VRML V2.0 utf8
DEF Root Group {
  children [
    DEF T1 Transform {
      translation 1 2 3
      rotation 0 1 0 1.5
      scale 2 2 2
      children [
        DEF Sw Switch {
          whichChoice 1
          choice [
            Group { }
            DEF Inner Transform { center 1 0 0 }
          ]
        }
      ]
    }
    USE T1
    DEF L LOD {
      center 0 1 0
      range [ 10, 20 ]
      level [ USE Inner Group { } ]
    }
    DEF B Billboard { axisOfRotation 0 0 0 children [ Group { } ] }
    DEF C Collision { collide FALSE proxy DEF P Group { } children [ USE B ] }
    DEF A Anchor {
      url [ "a.wrl#vp" "b.wrl" ]
      description "go there"
      parameter [ "target=_blank" "title=Home" ]
      children [ DEF Boxed Group { bboxSize 1 2 3 bboxCenter 0 1 0 } ]
    }
    DEF I Inline { url "part.wrl" bboxSize 4 4 4 }
  ]
}
)";

// The chain of (node, child index) from the root down to the path element above a node.
using Chain = std::vector<std::pair<SnNode*, int>>;

// Notes the path each time the traversal reaches one node. A node used in several places gives one
// chain for each way it is reached, in visiting order.
class PathTo : public GPathTraversal {
public:
    explicit PathTo(SnNode* target) : target(target) { }
    int Do(GNode* node) override
    {
        if (node == target) {
            Chain chain;
            // currentPath is the innermost element and next leads outwards, so each element goes
            // in at the front to get a chain that starts at the root, such as (root, 0), (t1, 0),
            // (sw, 1).
            for (const GPathElement* e = currentPath; e; e = e->next)
                chain.insert(chain.begin(), {e->node, e->index});
            found.push_back(chain);
        }
        // The base call runs after a hit as well, so the walk goes on and later uses of the target
        // are found too.
        return GPathTraversal::Do(node);
    }
    SnNode* target;
    std::vector<Chain> found;
};

// Checked cast by the node's own type information. A null or wrong node records a failure but does
// not stop the test; the result is then null, so callers assert it before they use it.
template <class T> T* as(SnNode* node)
{
    EXPECT_TRUE(node && node->IsA(T::info)) << (node ? node->ClassName() : "null");
    return node && node->IsA(T::info) ? static_cast<T*>(node) : nullptr;
}

}  // namespace

TEST(ReadGroupingWorld, FieldsAndChildren)
{
    TextWorld w(world);
    ASSERT_TRUE(w.ok);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(w.reporter.errors.empty()) << w.reporter.errors.front();
    ASSERT_EQ(w.scene->children.getNum(), 1);
    SnGroup* root = as<SnGroup>(w.node("Root"));
    ASSERT_TRUE(root);
    EXPECT_EQ(w.scene->children.get1(0), root);
    // T1, its second use, L, B, C, A and I: a USE takes a place of its own in the list.
    ASSERT_EQ(root->children.getNum(), 7);
    EXPECT_EQ(root->children.get1(1), root->children.get1(0));  // USE shares the node

    SnTransform* t1 = as<SnTransform>(w.node("T1"));
    ASSERT_TRUE(t1);
    EXPECT_EQ(t1->translation.getValue(), Point3<float>(1, 2, 3));
    EXPECT_EQ(t1->rotation.getValue(), Rotation(0, 1, 0, 1.5f));
    EXPECT_EQ(t1->scale.getValue(), Point3<float>(2, 2, 2));
    // The text gives T1 no center, so the field must still be marked as default.
    EXPECT_TRUE(t1->center.isDefaultValue());

    SnSwitch* sw = as<SnSwitch>(w.node("Sw"));
    ASSERT_TRUE(sw);
    EXPECT_EQ(t1->children.get1(0), sw);
    EXPECT_EQ(sw->whichChoice.getValue(), 1);
    ASSERT_EQ(sw->choice.getNum(), 2);
    SnNode* inner = w.node("Inner");
    // whichChoice 1 picks the second entry, counting from 0, which is Inner and not the empty
    // Group.
    EXPECT_EQ(sw->Eval(false), inner);
    EXPECT_EQ(as<SnTransform>(inner)->center.getValue(), Point3<float>(1, 0, 0));

    SnLOD* lod = as<SnLOD>(w.node("L"));
    ASSERT_TRUE(lod);
    EXPECT_EQ(lod->center.getValue(), Point3<float>(0, 1, 0));
    ASSERT_EQ(lod->range.getNum(), 2);
    // The comma in "10, 20" is white space in VRML, so the list has two values and 20 is the
    // second.
    EXPECT_EQ(lod->range[1], 20.0f);
    ASSERT_EQ(lod->level.getNum(), 2);
    EXPECT_EQ(lod->level.get1(0), inner);

    SnBillboard* b = as<SnBillboard>(w.node("B"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->axisOfRotation.getValue(), Point3<float>(0, 0, 0));
    EXPECT_EQ(b->children.getNum(), 1);

    SnCollision* c = as<SnCollision>(w.node("C"));
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->collide.getValue());
    // A DEF inside the proxy field is found by name like one among children.
    EXPECT_EQ(c->proxy.getValue(), w.node("P"));
    EXPECT_EQ(c->children.get1(0), b);

    SnAnchor* a = as<SnAnchor>(w.node("A"));
    ASSERT_TRUE(a);
    ASSERT_EQ(a->url.getNum(), 2);
    EXPECT_STREQ(a->url[0].getString(), "a.wrl#vp");
    EXPECT_STREQ(a->description.getValue().getString(), "go there");
    ASSERT_TRUE(a->GetParameter("title="));
    // The prefix is cut off: "title=Home" asked for with "title=" gives "Home".
    EXPECT_STREQ(a->GetParameter("title=")->c_str(), "Home");
    SnGroup* boxed = as<SnGroup>(w.node("Boxed"));
    ASSERT_TRUE(boxed);
    BBox3<float> box;
    ASSERT_TRUE(boxed->getBBox(box));
    // Centre (0, 1, 0) minus and plus half of the size (1, 2, 3), that is (0.5, 1, 1.5), gives
    // (-0.5, 0, -1.5) and (0.5, 2, 1.5).
    EXPECT_EQ(box.min, Point3<float>(-0.5f, 0, -1.5f));
    EXPECT_EQ(box.max, Point3<float>(0.5f, 2, 1.5f));

    SnInline* inl = as<SnInline>(w.node("I"));
    ASSERT_TRUE(inl);
    ASSERT_EQ(inl->url.getNum(), 1);
    EXPECT_STREQ(inl->url[0].getString(), "part.wrl");
    EXPECT_EQ(inl->bboxSize.getValue(), Point3<float>(4, 4, 4));
    EXPECT_TRUE(inl->load.getValue());
    // Reading the world does not fill the Inline, although load is TRUE and a url is given.
    EXPECT_EQ(inl->children.getNum(), 0);
}

TEST(ReadGroupingWorld, PathsRecordEveryChildIndex)
{
    TextWorld w(world);
    ASSERT_TRUE(w.ok);
    SnNode* root = w.node("Root");
    SnNode* t1 = w.node("T1");
    SnNode* sw = w.node("Sw");
    SnNode* inner = w.node("Inner");
    PathTo t(inner);
    root->Traverse(t);
    // Through both uses of T1 and the chosen Switch entry; the LOD has drawn no level yet.
    const std::vector<Chain> expected = {{{root, 0}, {t1, 0}, {sw, 1}},
                                         {{root, 1}, {t1, 0}, {sw, 1}}};
    EXPECT_EQ(t.found, expected);

    PathTo all(inner);
    // Must be set before the traversal. The walk then also enters the levels of the LOD, which
    // adds a third path. Inner stands only once in the Switch, so each use of T1 still gives a
    // single path.
    all.traverseAll = true;
    root->Traverse(all);
    ASSERT_EQ(all.found.size(), 3u);
    // The LOD is child 2 of Root, after both uses of T1, so its path comes last; Inner is its
    // level 0.
    EXPECT_EQ(all.found[2], (Chain {{root, 2}, {w.node("L"), 0}}));
}

TEST(ReadGroupingWorld, InlineUnloadsOnANewUrl)
{
    TextWorld w(world);
    SnInline* inl = as<SnInline>(w.node("I"));
    ASSERT_TRUE(inl);
    SnGroup* part = new SnGroup;
    // A child put in by hand stands for loaded content, so the test needs no file. It takes no
    // reference of its own to part and must not use it once the url has changed.
    inl->addChild(part);
    ASSERT_EQ(inl->children.getNum(), 1);
    inl->url.set("\"other.wrl\"");
    EXPECT_EQ(inl->children.getNum(), 0);
    EXPECT_FALSE(inl->isLoaded.getValue());
    // FALSE is also the initial value, so the value alone would not show that anything happened.
    // The lost default mark shows that the field was written.
    EXPECT_FALSE(inl->isLoaded.isDefaultValue());
}

// The corpus worlds (VRML97 and X3D classic) read without an unknown-class error for any grouping type.
TEST(ReadGroupingWorld, CorpusKnowsEveryGroupingType)
{
    const std::string root = std::string(ORVANE_SHARED_DIR) + "/corpus/sourcebook";
    std::error_code ec;
    // The overload with an error code reports a missing directory as false and does not throw, so
    // the test is skipped where the corpus is absent.
    if (!std::filesystem::is_directory(root, ec))
        GTEST_SKIP() << "no corpus at " << root;
    // The same fifteen type names that the field table test makes through the factories; a new
    // grouping type belongs in both places.
    const std::set<std::string> mine = {"Group",        "Transform", "MatrixTransform", "Collision",
                                        "CollisionX3D", "Selection", "StaticGroup",     "Billboard",
                                        "HUD",          "Switch",    "SwitchX3D",       "LOD",
                                        "LODX3D",       "Anchor",    "Inline"};
    int read = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const bool x3d = entry.path().extension() == ".x3dv";
        if (!entry.is_regular_file() || (entry.path().extension() != ".wrl" && !x3d))
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        const std::string text = content.str();
        // The lengths 10 and 5 are those of the two prefixes, the space after "#X3D" included.
        if (text.compare(0, 10, "#VRML V2.0") != 0 && text.compare(0, 5, "#X3D ") != 0)
            continue;  // gzip-packed worlds are the stream's business
        // ok is not tested: a world that fails to read for another reason still has its messages
        // searched and still counts as read.
        TextWorld w(text.c_str(), x3d);
        for (const std::string& e : w.reporter.errors) {
            const size_t at = e.find("Unknown node class '");
            if (at == std::string::npos)
                continue;
            // 20 is the length of "Unknown node class '" with its quote. In "Unknown node class
            // 'Foo'" the name starts at 20 and the closing quote is at 23, so three characters are
            // taken.
            const size_t start = at + 20;
            const std::string type = e.substr(start, e.find('\'', start) - start);
            EXPECT_EQ(mine.count(type), 0u) << entry.path() << ": " << e;
        }
        read++;
    }
    // Keeps the test from passing on an empty or mostly missing corpus, where the loop would find
    // nothing to complain about.
    EXPECT_GT(read, 400);
}

// Sensors and directional lights among the children, also behind a Switch, mark the group.
TEST(ReadGroupingWorld, StatusFlagsSeeSensorsAndLightsThroughEval)
{
    // Touched and Plain both hold a TouchSensor in a Switch. Touched selects it with whichChoice
    // 0; Plain leaves whichChoice at its default of -1, so nothing is chosen and the sensor must
    // not count.
    TextWorld w(R"(#VRML V2.0 utf8
DEF Lit Group { children [ Group { } DirectionalLight { } ] }
DEF Touched Group { children [ Switch { whichChoice 0 choice TouchSensor { } } ] }
DEF Plain Group { children [ Switch { choice TouchSensor { } } ] bboxSize 1 1 1 }
)");
    ASSERT_TRUE(w.ok);
    EXPECT_TRUE(w.reporter.errors.empty()) << w.reporter.errors.front();
    GTraversal t;
    const struct {
        const char* name;
        int flags;
    } cases[] = {{"Lit", SnGroup::statusComputed | SnGroup::hasScopedLight},
                 {"Touched", SnGroup::statusComputed | SnGroup::hasGeometrySensor},
                 {"Plain", SnGroup::statusComputed | SnGroup::hasDeclaredBox}};
    for (const auto& c : cases) {
        SnGroup* group = as<SnGroup>(w.node(c.name));
        ASSERT_TRUE(group) << c.name;
        group->computeStatusFlags(t);
        // Compares the whole flag word, so an extra flag fails as well as a missing one.
        EXPECT_EQ(group->getStatusFlags(), c.flags) << c.name;
    }
}
