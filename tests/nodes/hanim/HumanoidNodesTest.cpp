// The humanoid nodes as read from files: how children are sorted into fields, the two names of
// each class, the event handlers and the walks that reach each list.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "nodes/hanim/SnDisplacer.h"
#include "nodes/hanim/SnHumanoid.h"
#include "nodes/hanim/SnJoint.h"
#include "nodes/hanim/SnSegment.h"
#include "nodes/hanim/SnSite.h"
#include "render/GTraversal.h"
#include "support/NodeTestSupport.h"

namespace {

const char* const kX3d = "#X3D V3.0 utf8\nPROFILE Full\n";

}  // namespace

TEST(HumanoidNodes, XmlChildrenWithoutContainerAreSortedByClass)
{
    // A writable array, because mkstemps replaces the six X characters in place.
    char path[] = "/tmp/orvane-hanim-XXXXXX.x3d";
    // The 4 is the length of the suffix ".x3d", which has to stay intact after the replaced
    // characters.
    const int fd = mkstemps(path, 4);
    ASSERT_GE(fd, 0);
    // No element names a containerField, so the class of each child alone decides which field
    // takes it. The cases include a child the Humanoid refuses, two Coordinates competing for one
    // field, and a Site outside any Humanoid.
    const std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<X3D profile="Full" version="3.0"><Scene>
<HAnimHumanoid DEF="H">
  <HAnimJoint DEF="J"><Shape/><HAnimDisplacer DEF="D"/></HAnimJoint>
  <HAnimSegment DEF="S"><Coordinate DEF="C1"/><Coordinate DEF="C2"/></HAnimSegment>
  <HAnimSite DEF="SITE"/>
  <Viewpoint DEF="V"/>
  <Coordinate DEF="SC"/>
  <Normal DEF="SN"/>
  <Shape DEF="SKIN"/>
  <Script DEF="SCRIPT"/>
</HAnimHumanoid>
<HAnimSite DEF="LONE"><Shape/></HAnimSite>
</Scene></X3D>
)";
    ASSERT_EQ(ssize_t(text.size()), write(fd, text.data(), text.size()));
    close(fd);
    NodeTextWorld world = NodeTextWorld::fromFile(path, kFormatX3D);
    // The file can go as soon as the world has been loaded. The path was filled in by mkstemps, so
    // it names exactly this file.
    unlink(path);
    // A missing DEF name or a node of another class both end as null here, and the assertion stops
    // the test before the fields are read.
    auto* h = dynamic_cast<SnHumanoid*>(world.def("H"));
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(world.def("J"), h->children.get1(0));  // skeleton
    EXPECT_EQ(world.def("S"), h->segments.get1(0));
    EXPECT_EQ(world.def("SITE"), h->sites.get1(0));
    EXPECT_EQ(world.def("V"), h->viewpoints.get1(0));
    EXPECT_EQ(world.def("SC"), h->skinCoord.getValue());
    EXPECT_EQ(world.def("SN"), h->skinNormal.getValue());
    EXPECT_EQ(world.def("SKIN"), h->skin.get1(0));
    EXPECT_EQ(1, h->skin.getNum()) << "the Script is refused";
    // Accepts either a message naming the Script or any reported error, so the exact wording is
    // left open.
    EXPECT_TRUE(world.reporter.has("SCRIPT") || !world.reporter.errors.empty())
        << world.reporter.all();

    auto* j = dynamic_cast<SnJoint*>(world.def("J"));
    ASSERT_NE(nullptr, j);
    // The Joint has two child elements but one entry in children, because the Displacer was moved
    // to its own list.
    EXPECT_EQ(1, j->children.getNum()) << "a Joint takes a Shape into children";
    EXPECT_EQ(world.def("D"), j->displacers.get1(0));
    auto* s = dynamic_cast<SnSegment*>(world.def("S"));
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(world.def("C2"), s->coord.getValue()) << "a second Coordinate replaces the first";
    auto* lone = dynamic_cast<SnSite*>(world.def("LONE"));
    ASSERT_NE(nullptr, lone);
    EXPECT_EQ(0, lone->children.getNum()) << "a Site refuses a Shape";
}

TEST(HumanoidNodes, BothNamesMakeOneClassWrittenUnderItsShortName)
{
    // Each row pairs a name accepted on creation with the name the node reports. HAnimHumanoid and
    // Humanoid both report Humanoid, so the longer name is lost once the node exists.
    const struct {
        const char* name;
        const char* type;
    } cases[] = {{"HAnimHumanoid", "Humanoid"},  {"Humanoid", "Humanoid"},
                 {"HAnimJoint", "Joint"},        {"Joint", "Joint"},
                 {"HAnimSegment", "Segment"},    {"HAnimSite", "Site"},
                 {"HAnimDisplacer", "Displacer"}};
    for (const auto& c : cases) {
        SnNode* node = newNodeByTypeName(c.name);
        ASSERT_NE(nullptr, node) << c.name;
        EXPECT_STREQ(c.type, node->GetType()) << c.name;
        node->Release();
    }
}

// The line of a field table that names the field.
std::string lineOf(const std::string& table, const std::string& field)
{
    // The spaces on both sides make the search match whole words, so a field name inside a longer
    // one is not taken.
    const size_t at = table.find(" " + field + " ");
    if (at == std::string::npos)
        return "";
    // On the first line rfind gives npos, and adding 1 wraps it to 0, the start of the text. On a
    // last line without a newline the computed length is huge, and substr cuts it at the end of
    // the text.
    const size_t start = table.rfind('\n', at) + 1;
    return table.substr(start, table.find('\n', at) - start);
}

TEST(HumanoidNodes, VrmlTablesLeaveOutTheX3dFields)
{
    const struct {
        const char* type;
        const char* field;
        bool x3dOnly;
    } cases[] = {{"Joint", "displacers", true},         {"Joint", "skinCoordWeight", false},
                 {"Joint", "metadata", true},           {"Displacer", "weight", true},
                 {"Displacer", "displacements", false}, {"Humanoid", "skeleton", false},
                 {"Humanoid", "version", false},        {"Segment", "metadata", true}};
    for (const auto& c : cases) {
        SnNode* node = newNodeByTypeName(c.type);
        ASSERT_NE(nullptr, node) << c.type;
        const std::string line = lineOf(describeFieldTable(node), c.field);
        // Needed before the next check: a field missing from the table gives an empty line, which
        // would pass as a field that is not X3D only.
        EXPECT_FALSE(line.empty()) << c.type << " " << c.field;
        EXPECT_EQ(c.x3dOnly, line.find(" x3d") != std::string::npos) << line;
        node->Release();
    }
    SnNode* humanoid = newNodeByTypeName("Humanoid");
    const std::string table = describeFieldTable(humanoid);
    // The version line must contain 2.0 in its description.
    EXPECT_NE(std::string::npos, lineOf(table, "version").find("2.0")) << table;
    EXPECT_TRUE(lineOf(table, "children").empty()) << "skeleton is the children list";
    humanoid->Release();
}

TEST(HumanoidNodes, SkeletonEventsNotifyOnceEachAndTakeTheList)
{
    // B stands outside the Humanoid, so it can be sent in as the new skeleton in place of A.
    NodeTextWorld world = NodeTextWorld::fromText(
        "#VRML V2.0 utf8\nDEF H Humanoid { skeleton [ DEF A Joint {} ] }\nDEF B Joint {}\n");
    ASSERT_TRUE(world.ok()) << world.reporter.all();
    auto* h = dynamic_cast<SnHumanoid*>(world.def("H"));
    ASSERT_NE(nullptr, h);
    auto* counter = new EventCounter;  // the field owns its connections
    h->children.addConnection(counter, false);
    SnMFNode incoming;
    incoming.append(world.def("B"));
    // The event replaces the list instead of adding to it: A goes, and one entry, B, remains.
    // Sending the same list again changes nothing but must still notify, hence the count of 2.
    h->set_skeleton(&incoming);
    h->set_skeleton(&incoming);
    EXPECT_EQ(2, counter->count);
    ASSERT_EQ(1, h->children.getNum());
    EXPECT_EQ(world.def("B"), h->children.get1(0));
    // Source and target are the same field here. An implementation that cleared the target before
    // copying would lose B, so the entry is checked again after the third notification.
    h->set_skeleton(&h->children);  // to itself: only notified
    EXPECT_EQ(3, counter->count);
    EXPECT_EQ(world.def("B"), h->children.get1(0));
}

TEST(HumanoidNodes, JointThatContainsItselfThroughUseIsRefused)
{
    // J holds an unnamed Joint whose children refer back to J. Accepting that reference would make
    // a loop, and a walk down the children would never end.
    NodeTextWorld world = NodeTextWorld::fromText(
        "#VRML V2.0 utf8\nDEF H Humanoid { skeleton [ DEF J Joint { children [ Joint { "
        "children [ USE J ] } ] } ] }\n");
    EXPECT_TRUE(world.reporter.has("contain itself")) << world.reporter.all();
    auto* j = dynamic_cast<SnJoint*>(world.def("J"));
    ASSERT_NE(nullptr, j);
    auto* inner = dynamic_cast<SnJoint*>(j->children.get1(0));
    ASSERT_NE(nullptr, inner);
    // Only the looping reference is dropped. The inner Joint itself is kept, and its first child
    // reads as null.
    EXPECT_EQ(nullptr, inner->children.get1(0));
}

namespace {

// Records every node a walk visits.
class VisitLog : public GTraversal {
public:
    // Logs the node before passing it on, so even a node whose own visit goes no further is
    // counted as seen. The set keeps one entry per node, however often it is reached.
    int Do(GNode* node) override
    {
        seen.insert(node);
        return GTraversal::Do(node);
    }
    bool saw(SnNode* node) const { return seen.count(node) > 0; }
    std::set<GNode*> seen;
};

}  // namespace

TEST(HumanoidNodes, OnlyWalksThatVisitAllReachSegmentsSitesAndJoints)
{
    // Each list gets one node that appears nowhere else in the scene. Seeing a name therefore
    // proves that the walk went through that particular list.
    NodeTextWorld world = NodeTextWorld::fromText(
        "#VRML V2.0 utf8\nDEF H Humanoid { skeleton [ DEF J Joint {} ] segments [ DEF S "
        "Segment {} ] sites [ DEF T Site {} ] joints [ DEF K Joint {} ] viewpoints [ DEF V "
        "Viewpoint {} ] skin [ DEF X Shape {} ] }\n");
    ASSERT_TRUE(world.ok()) << world.reporter.all();
    VisitLog plain;
    plain.InitializeAttributes();
    world.def("H")->Traverse(plain);
    // The skeleton, the viewpoints and the skin are followed by an ordinary walk. The segments,
    // sites and joints lists are passed over unless traverseAll is set.
    for (const char* name : {"J", "V", "X"})
        EXPECT_TRUE(plain.saw(world.def(name))) << name;
    for (const char* name : {"S", "T", "K"})
        EXPECT_FALSE(plain.saw(world.def(name))) << name;
    // A fresh log, so that nodes seen by the first walk cannot satisfy the checks of the second.
    VisitLog all;
    all.traverseAll = true;
    all.InitializeAttributes();
    world.def("H")->Traverse(all);
    for (const char* name : {"J", "V", "X", "S", "T", "K"})
        EXPECT_TRUE(all.saw(world.def(name))) << name;
}
