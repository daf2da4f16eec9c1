// Worlds that use these nodes read into scene graphs with their values: small texts in the
// classic and XML encodings, and the corpus worlds.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "ShapeTestSupport.h"
#include "nodes/shape/SnAppearance.h"
#include "nodes/shape/SnColor.h"
#include "nodes/shape/SnCoordinate.h"
#include "nodes/shape/SnLightNode.h"
#include "nodes/shape/SnMaterial.h"
#include "nodes/shape/SnShape.h"
#include "nodes/shape/SnTextureCoordinate.h"

namespace {

// Reads worlds through the fixture's readText and readFile, then finds nodes by their DEF names
// and compares their fields with what the text says. The lookup gives null both for a missing name
// and for a node of another class, so one null check covers both before a pointer is used. The two
// small texts check values, default marks and parent links, while the corpus test looks only at
// the errors the reporter has recorded. The fixture holds the scenes until TearDown, so the tests
// use plain node pointers and release nothing.
template <class T> T* named(SnScene* scene, const char* name)
{
    SnNode* node = scene->getNode(GName(name));
    return node && node->IsA(T::info) ? static_cast<T*>(node) : nullptr;
}

}  // namespace

TEST_F(ShapeReadTest, ClassicTextReadsShapesAndLights)
{
    SnScene* scene = readText(R"(#VRML V2.0 utf8
DEF S Shape {
  appearance DEF A Appearance {
    material DEF M Material { diffuseColor 1 0 0 transparency 0.5 shininess 0.2 }
  }
}
DEF P PointLight { location 1 2 3 radius 10 attenuation 0 1 0 }
DEF D DirectionalLight { direction 0 -1 0 on FALSE }
DEF L SpotLight { cutOffAngle 0.5 beamWidth 0.25 }
DEF C Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] }
DEF K Color { color [ 1 0 0, 0 1 0 ] }
DEF T TextureCoordinate { point [ 0 0, 1 1 ] }
DEF N Normal { vector [ 0 0 1 ] }
)");
    // errors[0] in the message is evaluated only when the check fails, and then the list has at
    // least one entry.
    ASSERT_TRUE(reporter.errors.empty()) << reporter.errors[0];
    auto* shape = named<SnShape>(scene, "S");
    auto* appearance = named<SnAppearance>(scene, "A");
    auto* material = named<SnMaterial>(scene, "M");
    ASSERT_TRUE(shape && appearance && material);
    // Pointers are compared, not contents: the field must hold the very node that the DEF name
    // leads to.
    EXPECT_EQ(shape->appearance.getValue(), appearance);
    EXPECT_EQ(appearance->material.getValue(), material);
    EXPECT_EQ(material->diffuseColor.getValue(), Point3<float>(1, 0, 0));
    EXPECT_FLOAT_EQ(material->transparency.getValue(), 0.5f);
    // A field given in the text loses its default mark whatever its value is, while emissiveColor,
    // absent from the text, keeps it.
    EXPECT_FALSE(material->shininess.isDefaultValue());
    EXPECT_TRUE(material->emissiveColor.isDefaultValue());
    // This call compares the values with the defaults, so the order matters: the same shininess
    // answers false before it and true after it.
    material->checkForDefaultValues(0);
    EXPECT_TRUE(material->shininess.isDefaultValue());  // read, but equal to the default

    auto* point = named<SnPointLight>(scene, "P");
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->location.getValue(), Point3<float>(1, 2, 3));
    EXPECT_EQ(point->attenuation.getValue(), Point3<float>(0, 1, 0));
    // The text gives no global for either light, so these are the class defaults: true for the
    // PointLight, false for the DirectionalLight below.
    EXPECT_TRUE(point->global.getValue());
    auto* directional = named<SnDirectionalLight>(scene, "D");
    ASSERT_NE(directional, nullptr);
    EXPECT_FALSE(directional->on.getValue());
    EXPECT_FALSE(directional->global.getValue());
    auto* spot = named<SnSpotLight>(scene, "L");
    ASSERT_NE(spot, nullptr);
    EXPECT_FLOAT_EQ(spot->beamWidth.getValue(), 0.25f);

    auto* coordinate = named<SnCoordinate>(scene, "C");
    ASSERT_NE(coordinate, nullptr);
    // getNum counts points, not numbers: the nine numbers in the text make 3.
    EXPECT_EQ(coordinate->point.getNum(), 3);
    ASSERT_NE(named<SnColor>(scene, "K"), nullptr);
    EXPECT_EQ(named<SnColor>(scene, "K")->color.getNum(), 2);
    ASSERT_NE(named<SnTextureCoordinate>(scene, "T"), nullptr);
    // For the last two nodes only their presence and class are checked.
    ASSERT_NE(named<SnNormal>(scene, "N"), nullptr);
}

// None of the XML elements says which field it belongs to, so the parent must choose by the kind
// of the child. A Material directly inside a Shape also needs an Appearance that the text doesn't
// contain.
TEST_F(ShapeReadTest, XmlChildrenWithoutFieldNamesFindTheirFields)
{
    // The ".x3d" extension passed below makes readFile ask for kFormatX3D; with the default ".wrl"
    // it would pass kFormatNone.
    SnScene* scene = readText(R"(<?xml version="1.0" encoding="UTF-8"?>
<X3D profile="Immersive" version="3.2"><Scene>
  <Shape DEF="S"><Material DEF="M" emissiveColor="1 1 1"/></Shape>
  <Shape DEF="T"><Appearance DEF="A"><Material DEF="N"/></Appearance></Shape>
  <PointLight DEF="P" global="false"/>
</Scene></X3D>
)",
                              ".x3d");
    ASSERT_TRUE(reporter.errors.empty()) << reporter.errors[0];
    auto* shape = named<SnShape>(scene, "S");
    auto* material = named<SnMaterial>(scene, "M");
    ASSERT_TRUE(shape && material);
    // The Appearance made for the lone Material has no DEF name, so it can be reached only through
    // the Shape. Its class is checked before the cast that follows.
    auto* made = shape->appearance.getValue();
    ASSERT_TRUE(made && made->IsA(SnAppearance::info));
    EXPECT_EQ(static_cast<SnAppearance*>(made)->material.getValue(), material);
    // A full white emissiveColor is enough here, although the text leaves the diffuse colour at
    // its default.
    EXPECT_TRUE(material->ComputeIsEmissiveColorOnly());
    auto* other = named<SnShape>(scene, "T");
    ASSERT_NE(other, nullptr);
    // An Appearance that the text does contain is used as it is, with no second one put around it.
    EXPECT_EQ(other->appearance.getValue(), named<SnAppearance>(scene, "A"));
    ASSERT_NE(named<SnPointLight>(scene, "P"), nullptr);
    EXPECT_FALSE(named<SnPointLight>(scene, "P")->global.getValue());
}

// Every corpus world reads without an unknown-node error for a type built here.
TEST_F(ShapeReadTest, CorpusWorldsKnowTheseNodes)
{
    // The corpus lies outside the test folder, under the shared directory; where it isn't present,
    // the test is skipped and doesn't fail.
    const std::filesystem::path corpus =
        std::filesystem::path(ORVANE_SHARED_DIR) / "corpus/sourcebook";
    if (!std::filesystem::is_directory(corpus))
        GTEST_SKIP() << "no shared corpus at " << corpus;
    // Names are matched whole and with case, just as they stand between the quotes of the error
    // text.
    const std::set<std::string> ours = {"Shape",
                                        "Appearance",
                                        "Material",
                                        "DirectionalLight",
                                        "PointLight",
                                        "SpotLight",
                                        "Coordinate",
                                        "Color",
                                        "ColorRGBA",
                                        "Normal",
                                        "TextureCoordinate",
                                        "TextureCoordinate3D",
                                        "TextureCoordinate4D",
                                        "MultiTextureCoordinate"};
    // Counts the worlds read, so that a corpus directory without any world fails at the end and
    // doesn't pass with nothing checked.
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
        const std::string ext = entry.path().extension().string();
        // extension() includes the dot, and the comparison respects case, so a file ending in
        // ".WRL" would be passed over.
        if (ext != ".wrl" && ext != ".x3dv" && ext != ".x3d")
            continue;
        ++files;
        // One reporter serves all the files. Without this, an error from an earlier world would be
        // looked at again and blamed on the current one.
        reporter.errors.clear();
        readFile(entry.path().string());
        // Other errors in a corpus world are let through; only an unknown node class that is in
        // the list fails the test.
        for (const std::string& error : reporter.errors) {
            const size_t at = error.find("Unknown node class '");
            if (at == std::string::npos)
                continue;
            // 20 is the length of the searched phrase with its opening quote. For "Unknown node
            // class 'Foo'" at 0, the name starts at 20, the closing quote is at 23, and the
            // substring takes 3 characters.
            const size_t start = at + 20;
            // If there were no closing quote, the length would come out huge and substr would take
            // the rest of the text.
            const std::string type = error.substr(start, error.find('\'', start) - start);
            EXPECT_EQ(ours.count(type), 0u) << entry.path() << ": " << error;
        }
    }
    EXPECT_GT(files, 0);
}
