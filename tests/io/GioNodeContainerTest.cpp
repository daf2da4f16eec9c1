// The scene writer's node elements: X3D XML leaves the usual container of six node types
// implicit and reads back the same scene (also where the parent takes such a node only by its
// field, as a NURBS surface its texture coordinates), and a plain geometry node is written as
// its shell.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "base/Ref.h"
#include "geometry/GShell.h"
#include "geometry/GShellI.h"
#include "geometry/PrimitiveBuilders.h"
#include "io/GioTraversal.h"
#include "nodes/shape/SnGeometryNode.h"
#include "nodes/shape/SnShape.h"
#include "resources/GFileFormat.h"
#include "support/ProcessTempDir.h"
#include "support/WorldText.h"

namespace {

const char* const kWorld = R"(#VRML V2.0 utf8
Shape {
  appearance Appearance {
    material Material { diffuseColor 1 0 0 }
    texture ImageTexture { url "a.png" }
  }
  geometry IndexedFaceSet {
    coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] }
    texCoord TextureCoordinate { point [ 0 0, 1 0, 0 1 ] }
    coordIndex [ 0 1 2 ]
  }
}
Shape {
  appearance Appearance { texture MultiTexture { texture [ ImageTexture { } PixelTexture { } ] } }
  geometry Box { }
}
Shape { geometry PointSet { coord Coordinate { point [ 0 0 0 ] } } }
Shape {
  geometry NurbsPatchSurface {
    uDimension 2 vDimension 2 uOrder 2 vOrder 2
    controlPoint Coordinate { point [ 0 0 0, 1 0 0, 0 1 0, 1 1 0 ] }
    texCoord TextureCoordinate { point [ 0 0, 1 0, 0 1, 1 1 ] }
  }
}
)";

std::string write(SnNode* node, GFileFormat format)
{
    GString text;
    EXPECT_TRUE(GioTraversal::WriteString(node, format, nullptr, text));
    return text.getString() ? text.getString() : "";
}

}  // namespace

TEST(GioNodeContainer, SixUsualContainersStayImplicitAndReadBack)
{
    worldtext::World world;
    ASSERT_EQ(world.readText(kWorld), 0) << world.reporter.all();
    const std::string xml = write(world.scene, kFormatX3D);
    for (const char* implicit :
         {"<Appearance>", "<Material diffuseColor", "<ImageTexture url", "<ImageTexture>",
          "<IndexedFaceSet coordIndex", "<Coordinate point", "<TextureCoordinate point"})
        EXPECT_NE(xml.find(implicit), std::string::npos) << implicit << "\n" << xml;
    for (const char* written :
         {"<Box containerField=\"geometry\"", "<PointSet containerField=\"geometry\"",
          "<Coordinate containerField=\"controlPoint\"", "<MultiTexture containerField=\"texture\"",
          "<PixelTexture containerField=\"texture\""})
        EXPECT_NE(xml.find(written), std::string::npos) << written << "\n" << xml;

    const std::string path = ProcessTempDir() + "implicit-containers.x3d";
    std::ofstream(path) << xml;
    worldtext::World back;
    EXPECT_EQ(back.readFile(path), 0) << back.reporter.all();
    EXPECT_TRUE(back.reporter.errors.empty()) << back.reporter.all();
    EXPECT_EQ(write(back.scene, kFormatVrml), write(world.scene, kFormatVrml));
    std::remove(path.c_str());
}

// A geometry node of the base class holds a shell made by other code: the classic encodings
// write that shell; geometry classes write their fields.
TEST(GioNodeContainer, APlainGeometryNodeIsWrittenAsItsShell)
{
    Ref<SnShape> shape = new SnShape;
    auto* plain = new SnGeometryNode;
    Ref<GShellI> box = NewBox(-1, -1, -1, 2, 2, 2, nullptr);
    plain->SetShell(box->ComputeShell(new GShell, 1));
    shape->geometry.set(plain, false);
    const std::string text = write(shape.get(), kFormatVrml);
    EXPECT_NE(text.find("geometry IndexedFaceSet"), std::string::npos) << text;
    EXPECT_NE(text.find("coordIndex"), std::string::npos) << text;
    EXPECT_EQ(text.find("GeometryNode"), std::string::npos) << text;
}
