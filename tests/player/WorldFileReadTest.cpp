// A world file becomes a scene graph: the same small world read as written, from a gzip copy
// and with CR-only line ends; unknown node classes and errors are reported with file and line.

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <string>

#include "player/SnScene.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnRoute.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFVec.h"
#include "support/NodeTestSupport.h"
#include "support/ProcessTempDir.h"

namespace {

// Gives three root nodes, Mover, Clock and Path, and two routes. Every line ends in a line feed,
// which crOnly relies on to make its variant.
const std::string world = "#VRML V2.0 utf8\n"
                          "# a comment line\n"
                          "DEF Mover Transform {\n"
                          "  translation 1 2 3\n"
                          "  children Shape { geometry Box { size 2 2 2 } }\n"
                          "}\n"
                          "DEF Clock TimeSensor { loop TRUE }\n"
                          "DEF Path PositionInterpolator { key [0 1] keyValue [0 0 0, 1 1 1] }\n"
                          "ROUTE Clock.fraction_changed TO Path.set_fraction\n"
                          "ROUTE Path.value_changed TO Mover.set_translation\n";

// Binary mode keeps the bytes as given, which matters for the gzip and CR-only forms. The
// temporary stream is closed at the end of its statement, so the file is complete when the path is
// returned.
std::string writeFile(const std::string& name, const std::string& bytes)
{
    const std::string path = ProcessTempDir() + "world-" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Packs the text by way of a scratch file, since gzopen writes to a path, and returns the raw
// compressed bytes.
std::string gzipped(const std::string& text)
{
    const std::string path = ProcessTempDir() + "world-gz.tmp";
    gzFile out = gzopen(path.c_str(), "wb");
    gzwrite(out, text.data(), static_cast<unsigned>(text.size()));
    // Closing writes out the buffered data and the gzip trailer. Reading the file back before this
    // would give a cut-off stream.
    gzclose(out);
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Works on its own copy of the text and swaps characters one for one, so the length stays the same
// and no line feed is left.
std::string crOnly(std::string text)
{
    for (char& c : text)
        if (c == '\n')
            c = '\r';
    return text;
}

}  // namespace

TEST(WorldFileRead, TransformShapeAndRoutesInEveryForm)
{
    // The same world under four names. Each form must give the same graph, so one set of checks
    // serves them all.
    const struct {
        const char* name;
        std::string bytes;
    } forms[] = {
        {"plain.wrl", world},
        {"packed.wrl.gz", gzipped(world)},
        {"packed.wrl", gzipped(world)},  // gzip found by its bytes, not its name
        {"cr.wrl", crOnly(world)},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        const std::string path = writeFile(form.name, form.bytes);
        NodeTextWorld w = NodeTextWorld::fromFile(path.c_str(), 0);
        ASSERT_TRUE(w.ok()) << w.reporter.all();
        // Stricter than ok(): the reporter must hold no text at all.
        EXPECT_EQ(w.reporter.all(), "");
        ASSERT_EQ(w.scene->children.getNum(), 3);
        SnNode* mover = w.scene->children.get1(0);
        ASSERT_NE(mover, nullptr);
        EXPECT_EQ(mover->getName(), GName("Mover"));
        // Looking up the DEF name must lead to the very node that is in the scene, not to a copy.
        EXPECT_EQ(w.def("Mover"), mover);
        auto* translation = dynamic_cast<SnSFVec3f*>(mover->getField("translation"));
        ASSERT_NE(translation, nullptr);
        EXPECT_EQ(translation->getValue(), Point3<float>(1, 2, 3));
        auto* kids = dynamic_cast<SnMFNode*>(mover->getField("children"));
        ASSERT_NE(kids, nullptr);
        ASSERT_EQ(kids->getNum(), 1);
        SnNode* shape = kids->get1(0);
        auto* geometry = dynamic_cast<SnSFNode*>(shape->getField("geometry"));
        ASSERT_NE(geometry, nullptr);
        ASSERT_NE(geometry->getValue(), nullptr);
        auto* size = dynamic_cast<SnSFVec3f*>(geometry->getValue()->getField("size"));
        ASSERT_NE(size, nullptr);
        EXPECT_EQ(size->getValue(), Point3<float>(2, 2, 2));

        ASSERT_EQ(w.scene->getRoutes().getNum(), 2);
        // Index 1 is the second ROUTE of the text, so routes keep their order. Its target must be
        // the Mover node itself.
        auto* last = static_cast<SnRoute*>(w.scene->getRoutes().get1(1));
        EXPECT_EQ(last->getTo(), mover);
        EXPECT_EQ(last->getToEventName(), GName("set_translation"));
    }
}

TEST(WorldFileRead, UnknownClassAndSyntaxErrorsNameFileAndLine)
{
    const std::string path = writeFile("errors.wrl",
                                       "#VRML V2.0 utf8\n"
                                       "Group {}\n"
                                       "Gadget { size 1 }\n");
    NodeTextWorld w = NodeTextWorld::fromFile(path.c_str(), 0);
    // The reader skips the unknown node and goes on; the error is reported once, where it is.
    EXPECT_TRUE(w.reporter.has("Unknown node class 'Gadget'")) << w.reporter.all();
    // The spaces belong to the message, which pads the line number.
    EXPECT_TRUE(w.reporter.has("line   3")) << w.reporter.all();
    EXPECT_TRUE(w.reporter.has("errors.wrl")) << w.reporter.all();
    EXPECT_EQ(w.reporter.errors.size(), 1u) << w.reporter.all();
    // Stops the test here if the Group is missing, because the next line uses the first child.
    ASSERT_GE(w.scene->children.getNum(), 1);  // what was read before the error stays
    EXPECT_TRUE(w.scene->children.get1(0)->getField("children"));
}

TEST(WorldFileRead, ProtoNamedLikeABuiltInHidesIt)
{
    // The PROTO declares only label, while the built-in Box has size. Which of the two fields the
    // instance has tells which Box was used.
    NodeTextWorld w =
        NodeTextWorld::fromText("#VRML V2.0 utf8\n"
                                "PROTO Box [ field SFString label \"mine\" ] { Sphere {} }\n"
                                "Shape { geometry Box { label \"x\" } }\n");
    ASSERT_TRUE(w.ok()) << w.reporter.all();
    SnNode* shape = w.scene->children.get1(0);
    ASSERT_NE(shape, nullptr);
    SnNode* box = static_cast<SnSFNode*>(shape->getField("geometry"))->getValue();
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->getField("label"), nullptr);  // the PROTO's instance, not the built-in Box
    EXPECT_EQ(box->getField("size"), nullptr);
}

// A reader that recurses for each nested node could run out of stack here. It has to stop at a
// depth limit and report that instead.
TEST(WorldFileRead, DeepNestingIsReportedNotOverflowed)
{
    std::string text = "#VRML V2.0 utf8\n";
    // The groups are never closed, so the depth only grows, up to 100000 levels if the reader let
    // it.
    for (int i = 0; i < 100000; i++)
        text += "Group { children ";
    NodeTextWorld w = NodeTextWorld::fromText(text.c_str());
    // On failure only the first 400 characters are shown, to keep the output readable.
    EXPECT_TRUE(w.reporter.has("Nodes nested more than")) << w.reporter.all().substr(0, 400);
}

TEST(WorldFileRead, TwoErrorsOnOneLineGiveOneMessage)
{
    NodeTextWorld w = NodeTextWorld::fromText("#VRML V2.0 utf8\n"
                                              "Gadget {} Widget {}\n"
                                              "Gizmo {}\n");
    ASSERT_EQ(w.reporter.errors.size(), 2u) << w.reporter.all();
    EXPECT_TRUE(w.reporter.has("'Gadget'")) << w.reporter.all();
    EXPECT_FALSE(w.reporter.has("'Widget'")) << w.reporter.all();
    EXPECT_TRUE(w.reporter.has("'Gizmo'")) << w.reporter.all();
}

// A, T and P would contain themselves, directly or through a Group, and such a USE is dropped with
// an error. A Script's fields may refer back to the Script itself, as in S, or to a node around
// it, as K does with G.
TEST(WorldFileRead, NodeInsideItselfIsLeftOutButAScriptMayHoldItself)
{
    const struct {
        const char* name;
        const char* text;
    } forms[] = {
        {"cycle.wrl",
         "#VRML V2.0 utf8\n"
         "DEF A Group { children [ Shape {} USE A ] }\n"
         "DEF T Transform { children Group { children [ USE T ] } }\n"
         "DEF P Shape { geometry USE P }\n"
         "DEF S Script { field SFNode self USE S field MFNode all [ USE S ] }\n"
         "DEF G Group { children DEF K Script { field SFNode parent USE G } }\n"},
        {"cycle.x3d",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><X3D profile=\"Immersive\" "
         "version=\"3.0\"><Scene>\n"
         "<Group DEF='A'><Shape/><Group USE='A'/></Group>\n"
         "<Transform DEF='T'><Group><Transform USE='T'/></Group></Transform>\n"
         "<Shape DEF='P'><Shape USE='P' containerField='geometry'/></Shape>\n"
         "<Script DEF='S'><field name='self' type='SFNode' accessType='initializeOnly'>"
         "<Script USE='S'/></field><field name='all' type='MFNode' accessType='initializeOnly'>"
         "<Script USE='S'/></field></Script>\n"
         "<Group DEF='G'><Script DEF='K'><field name='parent' type='SFNode' "
         "accessType='initializeOnly'><Group USE='G'/></field></Script></Group>\n"
         "</Scene></X3D>\n"},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        const std::string path = writeFile(form.name, form.text);
        // Declared outside the block so that it can be used after the world inside has been
        // destroyed.
        SnNode* script = nullptr;
        {
            NodeTextWorld w = NodeTextWorld::fromFile(path.c_str(), 0);
            for (const char* name : {"A", "T", "P"})
                EXPECT_TRUE(
                    w.reporter.has(std::string("USE ") + name + " inside its own definition"))
                    << name << w.reporter.all();
            EXPECT_TRUE(w.reporter.has("line   2")) << w.reporter.all();
            EXPECT_TRUE(w.reporter.has("line   4")) << w.reporter.all();
            // The loops through Script fields must be accepted without a message.
            EXPECT_FALSE(w.reporter.has("USE S")) << w.reporter.all();
            EXPECT_FALSE(w.reporter.has("USE G")) << w.reporter.all();
            auto* kids = static_cast<SnMFNode*>(w.def("A")->getField("children"));
            // The rejected USE must not have left A among its own children.
            for (int i = 0; i < kids->getNum(); i++)
                EXPECT_NE(kids->get1(i), w.def("A"));
            // Geometry held nothing but the rejected USE, so it stays null.
            EXPECT_EQ(static_cast<SnSFNode*>(w.def("P")->getField("geometry"))->getValue(),
                      nullptr);
            script = w.def("S");
            ASSERT_NE(script, nullptr);
            EXPECT_EQ(static_cast<SnSFNode*>(script->getField("self"))->getValue(), script);
            EXPECT_EQ(static_cast<SnSFNode*>(w.def("K")->getField("parent"))->getValue(),
                      w.def("G"));
            // Must come before the block ends: this reference is what carries the Script past the
            // end of its world.
            script->AddRef();
        }
        // The world is gone, but ours still holds the Script: it keeps its fields, and its loop
        // is ours to break.
        EXPECT_EQ(static_cast<SnSFNode*>(script->getField("self"))->getValue(), script);
        // Empties the node fields, self and all, which both refer to the Script. The count of 1
        // shows that only the reference taken above is left, so the Release below is the last one.
        script->flushNodeFields();
        EXPECT_EQ(script->getRefCount(), 1);
        script->Release();
    }
}

// Four header versions, each read under two file names, must all load without any message.
TEST(WorldFileRead, NewerX3DClassicHeadersAreReadAsX3D)
{
    for (const char* version : {"3.0", "3.2", "3.3", "4.0"}) {
        SCOPED_TRACE(version);
        const std::string text = std::string("#X3D V") + version +
            " utf8\nPROFILE Interchange\nCOMPONENT Shape:1\nMETA \"a\" \"b\"\n"
            "DEF S Shape { geometry Box { size 1 2 3 } }\n";
        // By content as well as by name.
        for (const char* name : {"new.x3dv", "new-x3dv.txt"}) {
            // The .txt name says nothing about the format, so there the header line alone has to
            // identify it.
            const std::string path = writeFile(name, text);
            NodeTextWorld w = NodeTextWorld::fromFile(path.c_str(), 0);
            EXPECT_TRUE(w.ok()) << w.reporter.all();
            EXPECT_EQ(w.reporter.all(), "");
            EXPECT_NE(w.def("S"), nullptr);
        }
    }
}

// The Script declares a url of its own although the node already has one. The PROTO's url is
// readable and writable, so it brings its own url_changed event, and the separate output of that
// name clashes with it.
TEST(WorldFileRead, BothEncodingsRefuseADeclarationThatClashesWithAnEvent)
{
    const struct {
        const char* name;
        const char* text;
    } forms[] = {
        {"clash.wrl",
         "#VRML V2.0 utf8\n"
         "DEF S Script { field SFInt32 url 1 }\n"
         "PROTO P [ exposedField MFString url [] eventOut MFString url_changed ] { Group {} }\n"},
        {"clash.x3d",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><X3D profile=\"Immersive\" "
         "version=\"3.3\"><Scene>\n"
         "<Script DEF='S'><field name='url' type='SFInt32' accessType='initializeOnly' "
         "value='1'/></Script>\n"
         "<ProtoDeclare name='P'><ProtoInterface>"
         "<field name='url' type='MFString' accessType='inputOutput'/>"
         "<field name='url_changed' type='MFString' accessType='outputOnly'/></ProtoInterface>"
         "<ProtoBody><Group/></ProtoBody></ProtoDeclare>\n"
         "</Scene></X3D>\n"},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        const std::string path = writeFile(form.name, form.text);
        NodeTextWorld w = NodeTextWorld::fromFile(path.c_str(), 0);
        EXPECT_TRUE(w.reporter.has("url_changed , event/field with this name already defined"))
            << w.reporter.all();
        // The space after url keeps this from matching the url_changed message, so the two checks
        // stand for two separate errors.
        EXPECT_TRUE(w.reporter.has("url , event/field with this name already defined"))
            << w.reporter.all();
        // Where the Script was kept, its url must still be the built-in MFString and not the
        // refused SFInt32.
        if (SnNode* script = w.def("S")) {  // the classic reader leaves the whole node out
            EXPECT_STREQ(script->getField("url")->GetType(), "MFString");
        }
    }
}
