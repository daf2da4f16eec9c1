// Fields that only X3D defines are left out when these nodes are written as VRML97 and kept in
// X3D output.

#include <gtest/gtest.h>

#include <string>

#include "io/GioStringStream.h"
#include "io/GioTraversal.h"
#include "nodes/shape/SnCoordinate.h"
#include "nodes/shape/SnLightNode.h"
#include "scenegraph/SnMetadata.h"

namespace {

// Writes a node into a string in memory, in the format named by the options, and searches the text
// for field names. The same two nodes are written in both formats, so a field that shows up in
// only one of them does so because of the format. The text is copied out while the writer is still
// in scope.
std::string written(SnNode* node, const char* options)
{
    auto* memory = new GioStringStream;
    GioTraversal writer(memory);
    writer.SetOptions(options);
    writer.DoNode(node);
    return memory->getText().getString();
}

}  // namespace

TEST(ShapeWriting, X3DOnlyFieldsStayOutOfVrml97)
{
    auto* coordinate = new SnCoordinate;
    coordinate->AddRef();
    coordinate->point.set("[1 2 3]");
    coordinate->metadata.set(new SnMetadataString, true);
    auto* light = new SnPointLight;
    light->AddRef();
    // A new PointLight has global true, so false is a changed value, and its absence from VRML97
    // can't be put down to a default.
    light->global.setValue(false);
    light->radius.setValue(5);

    const std::string vrml = written(coordinate, "format=VRML97") + written(light, "format=VRML97");
    // These two searches show that the nodes were really written; on an empty text the "not found"
    // checks below would pass as well.
    EXPECT_NE(vrml.find("point"), std::string::npos) << vrml;
    EXPECT_NE(vrml.find("radius 5"), std::string::npos) << vrml;
    EXPECT_EQ(vrml.find("metadata"), std::string::npos) << vrml;
    EXPECT_EQ(vrml.find("global"), std::string::npos) << vrml;

    const std::string x3d =
        written(coordinate, "format=X3D-VRML") + written(light, "format=X3D-VRML");
    EXPECT_NE(x3d.find("metadata"), std::string::npos) << x3d;
    EXPECT_NE(x3d.find("global FALSE"), std::string::npos) << x3d;
    coordinate->Release();
    light->Release();
}
