// The scene writer on whole scenes (frame, profile, components, IMPORT/EXPORT) and on Inlines.

#include <string>

#include <gtest/gtest.h>

#include "XMLTestNodes.h"
#include "io/GPovIoTraversal.h"
#include "io/GioStringStream.h"
#include "io/GioTraversal.h"
#include "player/SnScene.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnImportExport.h"

namespace {

// An Inline as the writer sees it: url, box, the loaded world's children and isLoaded.
class XInline : public SnNode {
    SN_NODE_DECLARE(XInline);

public:
    // Each member is registered by reference under its VRML name. Since children is registered as
    // an exposed field like url, a writer going through the fields can reach the loaded nodes, so
    // leaving them out has to be a decision of the writer.
    XInline()
    {
        SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
        r.field("url", url, SnFieldKindExposedField);
        r.field("bboxCenter", bboxCenter, SnFieldKindField);
        r.field("bboxSize", bboxSize, SnFieldKindField);
        r.field("children", children, SnFieldKindExposedField);
        r.field("isLoaded", isLoaded, SnFieldKindEventOut);
    }
    // Reports Inline and not the class's own name; the tests below count on the output treating
    // the node as one.
    const char* GetType() const override { return "Inline"; }

    SnMFString url;
    SnSFVec3f bboxCenter;
    SnSFVec3f bboxSize;
    SnMFNode children;
    SnSFBool isLoaded;
};

SN_NODE_IMPLEMENT(XInline, SnNode)

std::string Write(SnNode* node, const char* options)
{
    // The result is copied into a std::string before the writer goes out of scope, so callers
    // never hold text that belongs to the stream.
    auto* memory = new GioStringStream;
    GioTraversal writer(memory);
    writer.writeExternProtos = false;
    writer.SetOptions(options);
    node->Traverse(writer);
    return memory->getText().getString();
}

// Unlike Write, which starts at a bare node, this goes through WriteScene and so also yields the
// header, profile, component, IMPORT and EXPORT lines.
std::string WriteWorld(SnScene* scene, const char* options)
{
    auto* memory = new GioStringStream;
    GioTraversal writer(memory);
    writer.writeExternProtos = false;
    writer.SetOptions(options);
    writer.WriteScene(scene, nullptr);
    return memory->getText().getString();
}

}  // namespace

TEST(GioSceneWriter, InlineNeverWritesItsLoadedWorld)
{
    // The reference taken here is given back by the Release at the end, and keeps the node alive
    // across all the writes.
    auto* inlined = new XInline;
    inlined->AddRef();
    inlined->url.set("\"world.wrl\"");
    auto* item = new XItem;
    item->value.set("4");
    inlined->children.append(item);
    inlined->isLoaded.setValue(true);
    // The child's type name serves as the marker: if the loaded world leaked into the output,
    // "Item" would appear beside the url.
    for (const char* options : {"format=VRML97", "format=X3D-VRML", "format=X3D"}) {
        const std::string text = Write(inlined, options);
        EXPECT_NE(text.find("world.wrl"), std::string::npos) << options << "\n" << text;
        EXPECT_EQ(text.find("Item"), std::string::npos) << options << "\n" << text;
    }
    // MPEG-4 output writes a loaded Inline named "..._EXPAND" as its world.
    inlined->setName(GName("part_EXPAND"));
    const std::string expanded = Write(inlined, "format=MPEG-4");
    EXPECT_NE(expanded.find("Item"), std::string::npos) << expanded;
    EXPECT_EQ(expanded.find("world.wrl"), std::string::npos) << expanded;
    // The name alone does not expand the Inline: the same renamed node written as X3D still hides
    // its child.
    EXPECT_EQ(Write(inlined, "format=X3D").find("Item"), std::string::npos);
    inlined->Release();
}

TEST(GioSceneWriter, FrameProfileComponentsAndStatements)
{
    auto* scene = new SnScene;
    scene->AddRef();
    scene->profile.set("Interchange");
    // The level is part of the string and also passed as a number. Classic text shows it as
    // NURBS:1, while XML splits it into name="NURBS" and level="1".
    scene->addComponent(GString("NURBS:1"), 1);
    auto* group = new XGroup;
    group->setName(GName("G"));
    scene->addChild(group);
    // The pointers exported and imported are only there to fill the last argument; the statements
    // are checked through the written text.
    SnExport* exported = nullptr;
    scene->addExport(GName("G"), GName("Out"), exported);
    SnImport* imported = nullptr;
    scene->addImport(GName("In"), GName("Thing"), GName("T"), imported);

    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the text begins with these lines, in this order.
    const std::string classic = WriteWorld(scene, "format=X3D-VRML");
    EXPECT_EQ(classic.rfind("#X3D V3.0 utf8\nPROFILE Interchange\nCOMPONENT NURBS:1\n", 0), 0u)
        << classic;
    EXPECT_NE(classic.find("IMPORT In.Thing AS T"), std::string::npos) << classic;
    EXPECT_NE(classic.find("EXPORT G AS Out"), std::string::npos) << classic;
    // The export has to come after the DEF it refers to.
    EXPECT_LT(classic.find("DEF G Group"), classic.find("EXPORT")) << classic;

    const std::string xml = WriteWorld(scene, "format=X3D");
    EXPECT_NE(xml.find("<X3D profile=\"Interchange\" version=\"3.0\">"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<component name=\"NURBS\" level=\"1\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<IMPORT inlineDEF=\"In\" importedDEF=\"Thing\" AS=\"T\"/>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<EXPORT localDEF=\"G\" AS=\"Out\"/>"), std::string::npos) << xml;

    // VRML97 has neither statement.
    const std::string vrml = WriteWorld(scene, "format=VRML97");
    // Profile and export are still set on the scene, so their absence below is due to the format.
    EXPECT_EQ(vrml.rfind("#VRML V2.0 utf8\n", 0), 0u) << vrml;
    EXPECT_EQ(vrml.find("EXPORT"), std::string::npos) << vrml;
    EXPECT_EQ(vrml.find("PROFILE"), std::string::npos) << vrml;
    scene->Release();
}

TEST(GioSceneWriter, PovTraversalWritesOnlyWhatItsUserWrites)
{
    auto* memory = new GioStringStream;
    GPovIoTraversal writer(memory);
    auto* group = new XGroup;
    group->AddRef();
    group->children.append(new XItem);
    // Traversing the group must write nothing. The exact comparison with "camera" below proves it,
    // since any text from the group or its Item would come before that word.
    EXPECT_EQ(group->Traverse(writer), 0);
    writer.Do("camera");
    EXPECT_EQ(std::string(memory->getText().getString()), "camera");
    EXPECT_TRUE(GPovIoTraversal::info.IsA(&GioTraversal::info));
    group->Release();
}
