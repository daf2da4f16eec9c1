// A node whose read fails is freed even when it holds itself through a field of its own (a
// Script keeping itself) or through a ring of other nodes, in both encodings: nothing it holds
// stays held.

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/GName.h"
#include "support/WorldText.h"

namespace {

// Reads text as a file with the given extension; answers how many references the node DEF'd
// K has afterwards, or -1 when K is missing.
int referencesOfK(const std::string& text, const char* extension, std::string* messages)
{
    worldtext::World world;
    std::string name = std::string("/tmp/orvane-cut-XXXXXX") + extension;
    const int fd = mkstemps(name.data(), (int)std::string(extension).size());
    if (fd < 0)
        return -1;
    const bool written = write(fd, text.data(), text.size()) == (ssize_t)text.size();
    close(fd);
    if (written)
        world.readFile(name);
    std::remove(name.c_str());
    if (messages)
        *messages = world.reporter.all();
    EXPECT_EQ(world.scene->getNode(GName("L")), nullptr) << text;
    SnNode* k = world.scene->getNode(GName("K"));
    return k ? k->getRefCount() : -1;
}

}  // namespace

TEST(FailedRead, ACutScriptThatHoldsItselfIsFreed)
{
    const std::string vrmlHead = "#VRML V2.0 utf8\nDEF K WorldInfo { }\n";
    const std::string x3dHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<X3D profile=\"Immersive\" version=\"3.0\"><Scene>\n"
                                "<WorldInfo DEF='K'/>\n";
    const std::string vrmlScript =
        "DEF L Script { field SFNode k USE K field SFNode m USE L url \"javascript:x=1\"";
    const std::string x3dScript =
        "<Script DEF='L'><field name='k' type='SFNode' accessType='initializeOnly'>"
        "<WorldInfo USE='K'/></field><field name='m' type='SFNode' accessType='initializeOnly'>"
        "<Script USE='L'/></field>";
    struct Case {
        const char* extension;
        std::string whole, cut;
    } cases[] = {
        {".wrl", vrmlHead, vrmlHead + vrmlScript},
        // Cut before the Script's end tag, and cut inside a second element within it.
        {".x3d", x3dHead + "</Scene></X3D>\n", x3dHead + x3dScript},
        {".x3d", x3dHead + "</Scene></X3D>\n", x3dHead + x3dScript + "<field name='z' ty"},
    };
    for (const Case& c : cases) {
        const int alone = referencesOfK(c.whole, c.extension, nullptr);
        ASSERT_GT(alone, 0) << c.whole;
        std::string messages;
        EXPECT_EQ(referencesOfK(c.cut, c.extension, &messages), alone) << c.cut;
        EXPECT_NE(messages.find("error"), std::string::npos) << c.cut;
    }
}

namespace {

struct CutOutcome {
    int referencesOfK = -1;  // -1: K missing
    int routes = -1;
    std::vector<std::string> named;  // the names asked about that the world still binds
    std::string messages;
};

CutOutcome readCut(const std::string& text, const char* extension,
                   std::initializer_list<const char*> names)
{
    CutOutcome out;
    worldtext::World world;
    std::string path = std::string("/tmp/orvane-cut-XXXXXX") + extension;
    const int fd = mkstemps(path.data(), (int)std::string(extension).size());
    if (fd < 0)
        return out;
    const bool written = write(fd, text.data(), text.size()) == (ssize_t)text.size();
    close(fd);
    if (written)
        world.readFile(path);
    std::remove(path.c_str());
    out.messages = world.reporter.all();
    for (const char* name : names)
        if (world.scene->getNode(GName(name)))
            out.named.push_back(name);
    if (SnNode* k = world.scene->getNode(GName("K")))
        out.referencesOfK = k->getRefCount();
    out.routes = world.scene->getRoutes().getNum();
    return out;
}

const std::string vrmlHead = "#VRML V2.0 utf8\nDEF K WorldInfo { }\n";
const std::string x3dHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<X3D profile=\"Immersive\" version=\"3.0\"><Scene>\n"
                            "<WorldInfo DEF='K'/>\n";

// An X3D Script field holding a node, as its element opens (the node elements follow).
std::string x3dNodeField(const char* name)
{
    return std::string("<field name='") + name + "' type='SFNode' accessType='initializeOnly'>";
}

// A Script named name holding K and a USE of target, whole.
std::string x3dHolder(const char* name, const char* target)
{
    return std::string("<Script DEF='") + name + "'>" + x3dNodeField("k") +
        "<WorldInfo USE='K'/></field>" + x3dNodeField("m") + "<Script USE='" + target +
        "'/></field></Script>";
}

}  // namespace

// Whatever a cut read drops goes, loops among the dropped nodes included (a node holding itself
// or a ring of nodes holding each other, each ring holding K): K is held as by the read of the
// head alone, and no name or route is left to a dropped node.
TEST(FailedRead, TheLoopsAmongTheNodesACutReadDropsAreFreed)
{
    const char* vrmlHolder = "DEF L Script { field SFNode k USE K field SFNode m USE L }";
    const std::string ring2 = "DEF A Script { field SFNode k USE K field SFNode b DEF B Script { "
                              "field SFNode a USE A } }";
    const std::string ring3 = "DEF A Script { field SFNode k USE K field SFNode b DEF B Script { "
                              "field SFNode c DEF C Script { field SFNode a USE A } } }";
    const std::string x3dRing2 = "<Script DEF='A'>" + x3dNodeField("k") +
        "<WorldInfo USE='K'/></field>" + x3dNodeField("b") + "<Script DEF='B'>" +
        x3dNodeField("a") + "<Script USE='A'/></field></Script></field>";
    const std::string x3dRing3 = "<Script DEF='A'>" + x3dNodeField("k") +
        "<WorldInfo USE='K'/></field>" + x3dNodeField("b") + "<Script DEF='B'>" +
        x3dNodeField("c") + "<Script DEF='C'>" + x3dNodeField("a") +
        "<Script USE='A'/></field></Script></field></Script></field>";
    const std::string events = "<field name='i' type='SFBool' accessType='inputOnly'/>"
                               "<field name='o' type='SFBool' accessType='outputOnly'/>";
    struct Case {
        const char* what;
        const char* extension;
        std::string body;
        bool holdsK = true;  // a PROTO body cannot name K
    } cases[] = {
        {"self-held inside a failed Group", ".wrl",
         std::string("DEF G Group { children [ ") + vrmlHolder + " ]"},
        {"self-held inside a failed PROTO body", ".wrl",
         "PROTO P [ ] { Group { children [ DEF L Script { field SFNode m USE L } ] } ", false},
        {"self-held with its own ROUTE inside a failed Group", ".wrl",
         "DEF G Group { children [ DEF L Script { eventIn SFBool i eventOut SFBool o field SFNode "
         "k USE K field SFNode m USE L } ROUTE L.o TO L.i ]"},
        {"self-held before a cut ROUTE", ".wrl", std::string(vrmlHolder) + "\nROUTE L.o"},
        {"a ring of two before a cut ROUTE inside a Group", ".wrl",
         "Group { children [ " + ring2 + " ROUTE A.o TO "},
        {"a ring of two, cut inside its first node", ".wrl", ring2.substr(0, ring2.size() - 2)},
        {"a ring of three, cut inside its first node", ".wrl", ring3.substr(0, ring3.size() - 2)},
        {"a ring of two inside a failed Group", ".wrl", "Group { children [ " + ring2 + " ]"},
        {"a ring of three inside a failed Transform", ".wrl",
         "Transform { children [ " + ring3 + " ] translation 1 "},
        {"self-held inside a failed Group", ".x3d", "<Group DEF='G'>" + x3dHolder("L", "L")},
        {"self-held inside a failed ProtoBody", ".x3d",
         "<ProtoDeclare name='P'><ProtoBody><Group><Script DEF='L'>" + x3dNodeField("m") +
             "<Script USE='L'/></field></Script></Group></ProtoBody>",
         false},
        {"self-held in a fieldValue of a cut ProtoInstance", ".x3d",
         "<ProtoDeclare name='P'><ProtoInterface>" + x3dNodeField("n") +
             "</field></ProtoInterface><ProtoBody><Group/></ProtoBody></ProtoDeclare>"
             "<ProtoInstance name='P'><fieldValue name='n'>" +
             x3dHolder("L", "L") + "</fieldValue>"},
        {"self-held with its own ROUTE, cut", ".x3d",
         "<Script DEF='L'>" + events + x3dNodeField("k") + "<WorldInfo USE='K'/></field>" +
             x3dNodeField("m") +
             "<Script USE='L'/></field><ROUTE fromNode='L' fromField='o' toNode='L' "
             "toField='i'/>"},
        {"a ring of two, cut inside its first node", ".x3d", x3dRing2},
        {"a ring of three, cut inside its first node", ".x3d", x3dRing3},
        {"a ring of three inside a failed Group", ".x3d", "<Group>" + x3dRing3 + "</Script>"},
    };
    const int alone[2] = {readCut(vrmlHead, ".wrl", {}).referencesOfK,
                          readCut(x3dHead + "</Scene></X3D>\n", ".x3d", {}).referencesOfK};
    ASSERT_GT(alone[0], 0);
    ASSERT_GT(alone[1], 0);
    for (const Case& c : cases) {
        const bool x3d = std::string(c.extension) == ".x3d";
        const CutOutcome cut =
            readCut((x3d ? x3dHead : vrmlHead) + c.body, c.extension, {"G", "L", "A", "B", "C"});
        SCOPED_TRACE(std::string(c.what) + " (" + c.extension + ")");
        EXPECT_NE(cut.messages.find("error"), std::string::npos) << c.body;
        if (c.holdsK) {
            EXPECT_EQ(cut.referencesOfK, alone[x3d]) << c.body;
        }
        EXPECT_TRUE(cut.named.empty()) << cut.named.front() << " in " << c.body;
        EXPECT_EQ(cut.routes, 0);
    }
}

// A loop node read inside a node that failed, and taken into the world later in the file, keeps
// its fields: only what the world does not hold goes.
TEST(FailedRead, ALoopNodeTheWorldTakesAfterTheFailureStaysWhole)
{
    const int alone = readCut(vrmlHead, ".wrl", {}).referencesOfK;
    const CutOutcome kept = readCut(vrmlHead +
                                        "Transform { children [ DEF L Script { field SFNode k USE "
                                        "K field SFNode m USE L } ] translation 1 x 3 }\n"
                                        "Group { children USE L }\n",
                                    ".wrl", {"L"});
    EXPECT_NE(kept.messages.find("translation"), std::string::npos) << kept.messages;
    ASSERT_EQ(kept.named, std::vector<std::string> {"L"});
    EXPECT_EQ(kept.referencesOfK, alone + 1);
}
