// Node fields given a node of a type they do not take, as a world gives them: read from the
// classic and the XML encodings, from a PROTO, from an EXTERNPROTO whose definition arrives
// later, and set by a Script. Each is reported once, the field keeps its default (or, set by a
// script, what it held), and nothing is drawn in the state of the shape drawn before.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "player/SnScene.h"
#include "render/GglRenderState.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnSFNode.h"
#include "support/OffscreenPlayer.h"
#include "support/WarningLog.h"

namespace {

// Writes small worlds to files, loads them in an offscreen player and checks three things: the
// warnings logged, the value the field ends with, and the red pixels of the frame. This text is
// common to the refusals, so counting it gives their total, while a longer text naming node and
// field shows which refusal it was. The red pixels are compared with those of a world that has
// nothing under test, because a shape drawn in the state left by the red box would add to them.
const char* kRefused = "Could not add child node";

class NodeFieldTypes : public OffscreenPlayerTest {
protected:
    // Replaces a file of the same name, which lets the loops below reuse one name for world after
    // world. A failed open ends only this helper, not the test that called it.
    void Write(const std::string& name, const std::string& text)
    {
        FILE* f = std::fopen((dir + "/" + name).c_str(), "w");
        ASSERT_NE(nullptr, f);
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
    // Loads the named file of the folder and draws `frames` frames on black.
    void ShowFile(const std::string& name, int frames)
    {
        // A relative url inside the loaded world, such as parts.wrl#Part, is looked up beside it,
        // so files that refer to each other all go through Write into this folder.
        ASSERT_EQ(0, player->LoadUrl((dir + "/" + name).c_str()));
        // Black matters to Count, which takes a pixel with any channel above 20 as drawn; a
        // brighter background would count as shapes.
        player->renderState->SetBackgroundColor(RGBAColor(0, 0, 0, 1));
        for (int i = 0; i < frames; ++i)
            DrawAsWindow();
    }
    // The whole frame, read once.
    std::vector<unsigned char> Frame()
    {
        auto* gl = static_cast<GglRenderState*>(player->renderState);
        std::vector<unsigned char> px(kSize * kSize * 4);
        gl->glReadBuffer(GL_BACK);
        // Rows follow each other without padding, so the frame fills exactly the kSize * kSize * 4
        // bytes of the buffer and Count can step through it four bytes at a time.
        gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl->glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }
    // Pixels drawn red (the state of the first shape) and pixels drawn at all.
    void Count(int& red, int& drawn)
    {
        // Each comparison adds 0 or 1. A pixel of 200, 10, 10 counts as red and as drawn; a light
        // grey one of 200, 200, 200 only as drawn, so shapes in the default white do not disturb
        // the red count. A red shaded down to 120 or less is not counted as red either, which does
        // no harm since the counts are only compared between pictures of the same box.
        red = drawn = 0;
        const std::vector<unsigned char> px = Frame();
        for (size_t i = 0; i < px.size(); i += 4) {
            red += px[i] > 120 && px[i + 1] < 40 && px[i + 2] < 40;
            drawn += px[i] > 20 || px[i + 1] > 20 || px[i + 2] > 20;
        }
    }
    // Looks in the world loaded at the moment and answers null when there is none. A pointer got
    // here belongs to that world, so the tests ask again after each ShowFile.
    SnNode* Named(const char* name)
    {
        SnScene* world = player->getWorld();
        return world ? world->getNode(GName(name)) : nullptr;
    }

    // Gathers the warnings of all loads in a test; a loop over several worlds clears it before
    // each one, or the counts would add up.
    MessageLog log;
    // The world clock, moved by hand.
    struct SteppedClock : GGlobalClock {
        // Time stands still until a test changes now, so the number of ticks a TimeSensor sees
        // does not depend on the speed of the machine. Only a test that passes the clock to the
        // player runs on it.
        double GetGlobalTime() override { return now; }
        double now = 1000;
    } clock;
};

// A red box first, then the shape or group under test (named T where it holds the field), then
// a bare Shape, all off the origin under a moved, turned and scaled parent.
std::string ClassicWorld(const std::string& prelude, const std::string& tested)
{
    // With both arguments empty this is the reference world whose red pixels the tests compare
    // against. The bare sphere comes after the tested node and has no appearance of its own, so it
    // would turn red if the red box's material were still in force when it is drawn.
    return "#VRML V2.0 utf8\n" + prelude +
        "Viewpoint { position 0 0 7 }\n"
        "Transform { translation 0.3 0.2 0 rotation 0 0 1 0.3 scale 0.9 1.1 0.9 children [\n"
        "  Transform { translation -1.7 0 0 children Shape { appearance Appearance {\n"
        "    material Material { diffuseColor 1 0 0 } } geometry Box { size 0.8 0.8 0.8 } } }\n"
        "  Transform { children [ " +
        tested +
        " ] }\n"
        "  Transform { translation 1.7 0 0 children Shape { geometry Sphere { radius 0.4 } } }\n"
        "] }\n";
}

// The same scene as ClassicWorld, number for number. The reference count of red pixels is taken
// from the classic world alone and held against both encodings, so a change to the viewpoint, the
// parent or the red box has to be made in both functions.
std::string XmlWorld(const std::string& prelude, const std::string& tested)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<X3D profile=\"Full\" version=\"3.2\">"
           "<Scene>\n" +
        prelude +
        "<Viewpoint position='0 0 7'/>\n"
        "<Transform translation='0.3 0.2 0' rotation='0 0 1 0.3' scale='0.9 1.1 0.9'>\n"
        "<Transform translation='-1.7 0 0'><Shape><Appearance><Material diffuseColor='1 0 0'/>"
        "</Appearance><Box size='0.8 0.8 0.8'/></Shape></Transform>\n"
        "<Transform>" +
        tested +
        "</Transform>\n"
        "<Transform translation='1.7 0 0'><Shape><Sphere radius='0.4'/></Shape></Transform>\n"
        "</Transform></Scene></X3D>\n";
}

// A valid square for the cases that spoil another field of the face set: with good coordinates and
// indices, the one refused node is the only thing to be reported.
const char* kFaces =
    "coord Coordinate { point [ -0.4 -0.4 0, 0.4 -0.4 0, 0.4 0.4 0, -0.4 0.4 0 ] } "
    "coordIndex [ 0 1 2 3 -1 ]";
// The XML form comes in two pieces because the indices are an attribute of the face set and the
// points a child element.
const char* kXmlFaces = "coordIndex='0 1 2 3 -1'";
const char* kXmlPoints = "<Coordinate point='-0.4 -0.4 0, 0.4 -0.4 0, 0.4 0.4 0, -0.4 0.4 0'/>";

// One wrong node, written for both encodings. The same message is expected from either, so it may
// hold only text that does not depend on the encoding.
struct Case {
    const char* name;
    std::string prelude, tested;  // classic
    std::string xmlPrelude, xmlTested;
    // The name T goes on the node that holds the field, which may lie deeper than the Shape: for
    // the material case it is the Appearance.
    const char* field;  // of the node named T; null: its children
    const char* message;
};

// The first ten entries put a wrong node into a single-node field, the next three into a list of
// children, and the last two do the same through a PROTO. A PROTO instance is judged by the first
// node of its body, yet the message gives the PROTO's own name: Paint, whose body is a Material,
// is reported as 'Paint'.
std::vector<Case> Cases()
{
    const std::string faces = kFaces, xmlPoints = kXmlPoints;
    // Ends with the closing bracket, which the entries that use it cut off again to add the name,
    // giving <IndexedFaceSet coordIndex='0 1 2 3 -1' DEF='T'>.
    const std::string xmlFaceSet = std::string("<IndexedFaceSet ") + kXmlFaces + ">";
    // The Switch entry writes its list as choice in the classic encoding and as children in XML;
    // ExpectDefault finds it under the name children for both. Its message stops right after the
    // word Switch, so whatever follows the type name is left open.
    return {
        {"appearance", "",
         "DEF T Shape { appearance Material { } geometry Box { size 0.8 0.8 0.8 } }", "",
         "<Shape DEF='T'><Material containerField='appearance'/><Box size='0.8 0.8 0.8'/></Shape>",
         "appearance", "'Material' to field 'appearance' of 'Shape'"},
        {"material", "",
         "Shape { appearance DEF T Appearance { material Box { } } geometry Box { size 0.8 0.8 "
         "0.8 } }",
         "",
         "<Shape><Appearance DEF='T'><Box containerField='material'/></Appearance><Box "
         "size='0.8 0.8 0.8'/></Shape>",
         "material", "'Box' to field 'material' of 'Appearance'"},
        {"texture", "",
         "Shape { appearance DEF T Appearance { texture Material { } } geometry Box { size 0.8 0.8 "
         "0.8 } }",
         "",
         "<Shape><Appearance DEF='T'><Material containerField='texture'/></Appearance><Box "
         "size='0.8 0.8 0.8'/></Shape>",
         "texture", "'Material' to field 'texture' of 'Appearance'"},
        {"textureTransform", "",
         "Shape { appearance DEF T Appearance { textureTransform Material { } } geometry Box { "
         "size 0.8 0.8 0.8 } }",
         "",
         "<Shape><Appearance DEF='T'><Material containerField='textureTransform'/></Appearance>"
         "<Box size='0.8 0.8 0.8'/></Shape>",
         "textureTransform", "'Material' to field 'textureTransform' of 'Appearance'"},
        {"geometry", "", "DEF T Shape { geometry Group { children Shape { geometry Box { } } } }",
         "",
         "<Shape DEF='T'><Group containerField='geometry'><Shape><Box/></Shape></Group></Shape>",
         "geometry", "'Group' to field 'geometry' of 'Shape'"},
        {"coord", "",
         "Shape { geometry DEF T IndexedFaceSet { coord Normal { vector [ 0 0 1 ] } coordIndex [ "
         "0 1 2 -1 ] } }",
         "",
         "<Shape><IndexedFaceSet DEF='T' coordIndex='0 1 2 -1'><Normal containerField='coord' "
         "vector='0 0 1'/></IndexedFaceSet></Shape>",
         "coord", "'Normal' to field 'coord' of 'IndexedFaceSet'"},
        {"color", "",
         "Shape { geometry DEF T IndexedFaceSet { " + faces +
             " color Coordinate { point [ 1 0 0 ] } } }",
         "",
         "<Shape>" + xmlFaceSet.substr(0, xmlFaceSet.size() - 1) + " DEF='T'>" + xmlPoints +
             "<Coordinate containerField='color' point='1 0 0'/></IndexedFaceSet></Shape>",
         "color", "'Coordinate' to field 'color' of 'IndexedFaceSet'"},
        {"normal", "",
         "Shape { geometry DEF T IndexedFaceSet { " + faces +
             " normal Color { color [ 1 0 0 ] } } }",
         "",
         "<Shape>" + xmlFaceSet.substr(0, xmlFaceSet.size() - 1) + " DEF='T'>" + xmlPoints +
             "<Color containerField='normal' color='1 0 0'/></IndexedFaceSet></Shape>",
         "normal", "'Color' to field 'normal' of 'IndexedFaceSet'"},
        {"texCoord", "",
         "Shape { geometry DEF T IndexedFaceSet { " + faces +
             " texCoord Color { color [ 1 0 0 ] } } }",
         "",
         "<Shape>" + xmlFaceSet.substr(0, xmlFaceSet.size() - 1) + " DEF='T'>" + xmlPoints +
             "<Color containerField='texCoord' color='1 0 0'/></IndexedFaceSet></Shape>",
         "texCoord", "'Color' to field 'texCoord' of 'IndexedFaceSet'"},
        {"fontStyle", "", "Shape { geometry DEF T Text { string \"A\" fontStyle Material { } } }",
         "",
         "<Shape><Text DEF='T' string='\"A\"'><Material "
         "containerField='fontStyle'/></Text></Shape>",
         "fontStyle", "'Material' to field 'fontStyle' of 'Text'"},
        {"children box", "", "DEF T Group { children [ Box { } ] }", "",
         "<Group DEF='T'><Box/></Group>", nullptr,
         "'Box' to 'Group', containerField attribute missing ?"},
        {"children appearance", "", "DEF T Group { children Appearance { } }", "",
         "<Group DEF='T'><Appearance/></Group>", nullptr,
         "'Appearance' to 'Group', containerField attribute missing ?"},
        {"children material", "", "DEF T Switch { whichChoice 0 choice [ Material { } ] }", "",
         "<Switch DEF='T' whichChoice='0'><Material containerField='children'/></Switch>", nullptr,
         "'Material' to 'Switch"},
        {"PROTO appearance", "PROTO Paint [ ] { Material { diffuseColor 0 1 0 } }\n",
         "DEF T Shape { appearance Paint { } geometry Box { size 0.8 0.8 0.8 } }",
         "<ProtoDeclare name='Paint'><ProtoBody><Material diffuseColor='0 1 0'/></ProtoBody>"
         "</ProtoDeclare>\n",
         "<Shape DEF='T'><ProtoInstance name='Paint' containerField='appearance'/><Box "
         "size='0.8 0.8 0.8'/></Shape>",
         "appearance", "'Paint' to field 'appearance' of 'Shape'"},
        {"PROTO child", "PROTO Solid [ ] { Box { } }\n", "DEF T Group { children Solid { } }",
         "<ProtoDeclare name='Solid'><ProtoBody><Box/></ProtoBody></ProtoDeclare>\n",
         "<Group DEF='T'><ProtoInstance name='Solid'/></Group>", nullptr,
         "'Solid' to 'Group', containerField attribute missing ?"},
    };
}

// Whether the named node's field (or list of children) is as the world would leave it without
// the refused node.
void ExpectDefault(SnNode* holder, const Case& c)
{
    ASSERT_NE(holder, nullptr);
    // A null field name selects the check of the children list further down.
    if (c.field) {
        auto* field = dynamic_cast<SnSFNode*>(holder->getField(c.field));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->getValue(), nullptr);
        // A null value is not enough: the field must also still count as never set, so a refused
        // node leaves no trace of an assignment.
        EXPECT_TRUE(field->isDefaultValue());
        return;
    }
    // The cast also checks the kind of the field: a missing field or one of another type gives
    // null and fails on the next line instead of being read as a list.
    auto* children = dynamic_cast<SnMFNode*>(holder->getField("children"));
    ASSERT_NE(children, nullptr);
    EXPECT_EQ(children->getNum(), 0);
}

}  // namespace

TEST_F(NodeFieldTypes, ANodeOfTheWrongTypeIsRefusedInBothEncodings)
{
    int redAlone = 0, drawnAlone = 0;
    Write("alone.wrl", ClassicWorld("", ""));
    ShowFile("alone.wrl", 1);
    Count(redAlone, drawnAlone);
    // Guards the later comparisons: if the red box were not visible, equal counts of zero would
    // prove nothing.
    ASSERT_GT(redAlone, 50);
    // The surrounding world must load without a word, so that a warning in the loop comes from the
    // tested node.
    ASSERT_TRUE(log.warnings.empty()) << log.all();

    for (const Case& c : Cases())
        for (const bool xml : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (xml ? " (XML)" : " (classic)"));
            log.warnings.clear();
            const std::string name = xml ? "world.x3d" : "world.wrl";
            Write(name,
                  xml ? XmlWorld(c.xmlPrelude, c.xmlTested) : ClassicWorld(c.prelude, c.tested));
            ShowFile(name, 1);
            // The two counts together say that the expected refusal came once and that no other
            // refusal came with it.
            EXPECT_EQ(log.count(kRefused), 1) << log.all();
            EXPECT_EQ(log.count(c.message), 1) << log.all();
            // Runs after the frame has been drawn, so the field is seen as drawing left it and not
            // just as the reader did.
            ExpectDefault(Named("T"), c);
            // Nothing drawn in the red box's state, in the first frame or a culled later one.
            for (int frame = 0; frame < 2; ++frame) {
                // The first pass counts the frame ShowFile has already drawn, and the draw at the
                // end of the pass prepares the picture for the second.
                int red = 0, drawn = 0;
                Count(red, drawn);
                EXPECT_EQ(red, redAlone) << "frame " << frame;
                DrawAsWindow();
            }
            // Asked again after the further frames: a refused node must not be reported anew each
            // time the world is drawn.
            EXPECT_EQ(log.count(kRefused), 1) << log.all();
        }
}

// The counterpart of the refusals: Look starts with an Appearance and so fits the appearance
// field, where Paint, starting with a Material, does not. A Box directly in a grouping node is
// refused among ordinary children but accepted below a Collision's proxy, in both encodings.
TEST_F(NodeFieldTypes, ValidKindsAreTaken)
{
    // Kinds these fields take besides the VRML97 ones: nothing is said of them.
    Write("world.wrl",
          ClassicWorld("PROTO Look [ ] { Appearance { material Material { } } }\n",
                       "Shape { appearance Look { } geometry IndexedFaceSet { " +
                           std::string(kFaces) +
                           " color ColorRGBA { color [ 1 1 1 1 ] } texCoord "
                           "TextureCoordinateGenerator { } } }"
                           " Shape { appearance Appearance { texture MultiTexture { } "
                           "textureTransform TextureTransform3D { } } geometry Box { } }"
                           " Group { children [ Switch { } LOD { } Inline { } ] }"
                           " Collision { proxy Transform { children Box { } } }"));
    // Only refusals are counted, so other warnings these sparse nodes may cause, such as an Inline
    // without a url, do not fail the test.
    ShowFile("world.wrl", 2);
    EXPECT_EQ(log.count(kRefused), 0) << log.all();
    // A proxy is a volume: its groups hold geometry.
    Write("world.x3d",
          XmlWorld("",
                   "<Collision><Transform containerField='proxy'><Box/>"
                   "</Transform><Shape><Box/></Shape></Collision>"));
    ShowFile("world.x3d", 2);
    EXPECT_EQ(log.count(kRefused), 0) << log.all();
}

// While the EXTERNPROTO is unresolved its type is unknown, so the instance can stand in the
// geometry field at first. Once the definition shows that Part starts with a Group, the instance
// has to leave the field again, with the same message as a node refused at reading.
TEST_F(NodeFieldTypes, AnExternProtoLeavesTheFieldWhenItsDefinitionArrives)
{
    // The Group holds a red box on purpose: if the part were drawn after all, the red count would
    // rise above the reference.
    Write("parts.wrl",
          "#VRML V2.0 utf8\nPROTO Part [ ] { Group { children Shape { appearance Appearance { "
          "material Material { diffuseColor 1 0 0 } } geometry Box { } } } }\n");
    Write("world.wrl",
          ClassicWorld("EXTERNPROTO Part [ ] \"parts.wrl#Part\"\n",
                       "DEF T Shape { geometry Part { } }"));
    Write("world.x3d",
          XmlWorld("<ExternProtoDeclare name='Part' url='\"parts.wrl#Part\"'/>\n",
                   "<Shape DEF='T'><ProtoInstance name='Part' "
                   "containerField='geometry'/></Shape>"));
    int redAlone = 0, drawnAlone = 0;
    Write("alone.wrl", ClassicWorld("", ""));
    ShowFile("alone.wrl", 1);
    Count(redAlone, drawnAlone);

    player->loads.backgroundLoading = false;  // the definition arrives within the frame
    for (const char* name : {"world.wrl", "world.x3d"}) {
        SCOPED_TRACE(name);
        log.warnings.clear();
        ShowFile(name, 1);
        // Draws until the refusal is logged, at most 40 frames, so the test does not depend on the
        // frame in which the definition arrives; if it does not come at all, the count below
        // fails.
        for (int frame = 0; frame < 40 && log.count(kRefused) == 0; ++frame)
            DrawAsWindow();
        EXPECT_EQ(log.count("'Part' to field 'geometry' of 'Shape'"), 1) << log.all();
        auto* shape = Named("T");
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(static_cast<SnSFNode*>(shape->getField("geometry"))->getValue(), nullptr);
        // Two more frames after the refusal, to see that the part stays out of the picture and the
        // message is not repeated.
        for (int frame = 0; frame < 2; ++frame) {
            DrawAsWindow();
            int red = 0, drawn = 0;
            Count(red, drawn);
            EXPECT_EQ(red, redAlone) << "frame " << frame;
        }
        EXPECT_EQ(log.count(kRefused), 1) << log.all();
    }
}

TEST_F(NodeFieldTypes, AScriptSettingAWrongNodeIsToldAndTheFieldKeepsWhatItHeld)
{
    // Three assignments, each with one wrong node: a Material as appearance, a Box ahead of a good
    // Shape in the children, and a Material through addChildren. The script uses single quotes
    // only, because the classic world puts it inside a double-quoted string; the XML world wraps
    // it in CDATA.
    const std::string code = "vrmlscript: function initialize() {"
                             " shape.appearance = new SFNode('Material { diffuseColor 1 0 0 }');"
                             " group.children = Browser.createVrmlFromString("
                             "'Box { } Shape { geometry Box { size 0.2 0.2 0.2 } }');"
                             " group.addChildren = new MFNode(new SFNode('Material { }')); }";
    Write("world.wrl",
          ClassicWorld("",
                       "DEF T Shape { appearance DEF Green Appearance { material Material { "
                       "diffuseColor 0 1 0 } } geometry Box { size 0.8 0.8 0.8 } }"
                       " DEF G Group { }"
                       " DEF Setter Script { field SFNode shape USE T field SFNode group USE G"
                       " url \"" +
                           code + "\" }"));
    Write("world.x3d",
          XmlWorld("",
                   "<Shape DEF='T'><Appearance DEF='Green'><Material diffuseColor='0 1 0'/>"
                   "</Appearance><Box size='0.8 0.8 0.8'/></Shape><Group DEF='G'/>"
                   "<Script DEF='Setter'>"
                   "<field name='shape' type='SFNode' accessType='initializeOnly'><Shape "
                   "USE='T'/></field>"
                   "<field name='group' type='SFNode' accessType='initializeOnly'><Group "
                   "USE='G'/></field><![CDATA[" +
                       code + "]]></Script>"));
    for (const char* name : {"world.wrl", "world.x3d"}) {
        SCOPED_TRACE(name);
        log.warnings.clear();
        ShowFile(name, 2);
        // The message starts with the DEF name of the script that made the assignment, not with
        // that of the node assigned to.
        EXPECT_EQ(log.count("Setter: Could not add child node 'Material' to field 'appearance' "
                            "of 'Shape'"),
                  1)
            << log.all();
        EXPECT_EQ(log.count("Setter: Could not add child node 'Box' to 'Group'"), 1) << log.all();
        EXPECT_EQ(log.count("Setter: Could not add child node 'Material' to 'Group'"), 1)
            << log.all();
        // One refusal for each of the three assignments; the Shape that came with the Box adds
        // none.
        EXPECT_EQ(log.count(kRefused), 3) << log.all();
        // Compares the node itself: the field must still hold the very Appearance the world gave
        // it, not merely some Appearance.
        EXPECT_EQ(static_cast<SnSFNode*>(Named("T")->getField("appearance"))->getValue(),
                  Named("Green"));
        auto* children = static_cast<SnMFNode*>(Named("G")->getField("children"));
        // Of the Box and the Shape only the Shape went in, and the later Material added nothing.
        // The count has to hold before the first entry is read, hence the assertion that ends the
        // test.
        ASSERT_EQ(children->getNum(), 1);
        EXPECT_STREQ(children->get1(0)->GetType(), "Shape");
    }
}

// Routes carry a script's nodes into the fields of a Shape and a group, every frame: a node the
// field does not take is left out, said once for each field naming the route, and the rest of a
// list arrives. A PROTO's IS link into its Shape is a route too.
TEST_F(NodeFieldTypes, ARouteCarryingAWrongNodeIsToldOnceAndTheFieldKeepsWhatItHeld)
{
    // New nodes are made at each call, so every event carries a node the field has not seen; being
    // told once therefore hangs on the route and not on the node. The Material stands first in the
    // list, so the Shape behind it shows that the rest is still taken.
    const std::string code = "vrmlscript: function set_fraction(f) {"
                             " material = new SFNode('Material { diffuseColor 1 0 0 }');"
                             " nodes = new MFNode(new SFNode('Material { }'),"
                             "   new SFNode('Shape { geometry Box { size 0.2 0.2 0.2 } }')); }";
    // G is fed through addChildren and H through set_children, the two ways a list of children can
    // be changed by an event. Held passes its geometry on to the Shape in its body, which brings
    // the wrong node to a second Shape.
    Write("world.wrl",
          ClassicWorld("PROTO Held [ exposedField SFNode geometry NULL ] {"
                       " Shape { geometry IS geometry } }\n",
                       "DEF T Shape { geometry DEF Ball Sphere { radius 0.4 } }"
                       " DEF P Held { geometry Box { size 0.3 0.3 0.3 } }"
                       " DEF G Group { } DEF H Group { }"
                       " DEF Clock TimeSensor { loop TRUE cycleInterval 0.05 }"
                       " DEF Sender Script { eventIn SFFloat set_fraction eventOut SFNode material"
                       " eventOut MFNode nodes url \"" +
                           code +
                           "\" }"
                           " ROUTE Clock.fraction_changed TO Sender.set_fraction"
                           " ROUTE Sender.material TO T.geometry"
                           " ROUTE Sender.material TO P.geometry"
                           " ROUTE Sender.nodes TO G.addChildren"
                           " ROUTE Sender.nodes TO H.set_children"));
    // Set before the world is loaded, so the TimeSensor sees stepped time from its start.
    player->SetGlobalClock(&clock);
    ShowFile("world.wrl", 1);
    // Ten ticks, each sending the nodes again.
    for (int tick = 0; tick < 10; ++tick) {
        // The clock moves before OnIdle, which then finds a new time. Steps of 0.02 in a cycle of
        // 0.05 give a different fraction at each tick: counted from 1000, they run 0.4, 0.8, 0.2,
        // 0.6, 0.
        clock.now += 0.02;
        player->OnIdle();
        DrawAsWindow();
    }
    EXPECT_EQ(log.count("ROUTE Sender.material TO T.geometry: Could not add child node "
                        "'Material' to field 'geometry' of 'Shape'"),
              1)
        << log.all();
    EXPECT_EQ(log.count("ROUTE Sender.nodes TO G.addChildren: Could not add child node "
                        "'Material' to 'Group'"),
              1)
        << log.all();
    // The route was written to set_children, but the message names the field itself, children.
    EXPECT_EQ(log.count("ROUTE Sender.nodes TO H.children: Could not add child node "
                        "'Material' to 'Group'"),
              1)
        << log.all();
    // Once for the route into T and once for the link inside Held, whose Shape is reached through
    // P.
    EXPECT_EQ(log.count("Could not add child node 'Material' to field 'geometry' of 'Shape'"), 2)
        << log.all();
    // The two for geometry and one each for G and H, although ten ticks sent the nodes.
    EXPECT_EQ(log.count(kRefused), 4) << log.all();
    EXPECT_EQ(static_cast<SnSFNode*>(Named("T")->getField("geometry"))->getValue(), Named("Ball"));
    for (const char* group : {"G", "H"}) {
        auto* children = static_cast<SnMFNode*>(Named(group)->getField("children"));
        // At least one, not exactly one: G may gain another Shape with each event, while
        // set_children replaces the list of H.
        ASSERT_GE(children->getNum(), 1) << group;
        for (int i = 0; i < children->getNum(); i++)
            EXPECT_STREQ(children->get1(i)->GetType(), "Shape") << group;
    }
    // The ball is still drawn, beside the red box and the bare sphere.
    int red = 0, drawn = 0;
    // Counted before the reference world is loaded, since ShowFile replaces the world and its
    // picture.
    Count(red, drawn);
    int redAlone = 0, drawnAlone = 0;
    Write("alone.wrl", ClassicWorld("", ""));
    ShowFile("alone.wrl", 2);
    Count(redAlone, drawnAlone);
    EXPECT_EQ(red, redAlone);
    // The ball, the box in P and the shapes in the groups add pixels to the reference, which has
    // only the red box and the bare sphere.
    EXPECT_GT(drawn, drawnAlone);
}
