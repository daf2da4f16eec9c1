// Mesh export as VRML text.

#include "geometry/GShellVrml.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Ref.h"
#include "geometry/GMesh.h"
#include "geometry/GPolyline.h"
#include "geometry/GShell.h"
#include "io/GioStringStream.h"
#include "io/GioTraversal.h"

namespace {

// Written on the scene writer's stream, which has the classic syntax.
std::string Write(GShell* shell, bool vrml2)
{
    // The raw pointer is kept so that the text can be read back while writer is still in scope.
    auto* memory = new GioStringStream;
    GioTraversal writer(memory);
    shell->WriteVrml(*writer.getStream(), vrml2);
    return memory->getText().getString();
}

// The faces of the coordIndex list of text, each as its vertex indices.
std::vector<std::vector<int>> CoordFaces(const std::string& text)
{
    // Only the first coordIndex list is read; text without one gives no faces, the same result as
    // an empty list.
    std::vector<std::vector<int>> faces;
    const size_t at = text.find("coordIndex");
    if (at == std::string::npos)
        return faces;
    std::string list = text.substr(text.find('[', at) + 1);
    list = list.substr(0, list.find(']'));
    // With the commas blanked, the stream extraction below reads the indices as plain integers.
    for (char& c : list)
        if (c == ',')
            c = ' ';
    std::istringstream in(list);
    std::vector<int> face;
    // A negative index closes a face, so "0, 1, 2, -1, 0, 2, 3, -1" gives {0, 1, 2} and {0, 2, 3}.
    // Indices after the last negative one are dropped, so an unterminated face is not counted.
    for (int i; in >> i;) {
        if (i < 0) {
            faces.push_back(face);
            face.clear();
        } else {
            face.push_back(i);
        }
    }
    return faces;
}

// Shoelace sum over x and y; z is ignored, so it suits faces in a plane of constant z. The
// absolute value makes the winding irrelevant: (0,0), (4,0), (4,4) sums to 16 and gives 8 either
// way round.
double Area(const std::vector<Point3<float>>& p, const std::vector<int>& face)
{
    double twice = 0;
    for (size_t i = 0; i < face.size(); i++) {
        const Point3<float>& a = p[(size_t)face[i]];
        const Point3<float>& b = p[(size_t)face[(i + 1) % face.size()]];
        twice += (double)a.x * b.y - (double)b.x * a.y;
    }
    return std::fabs(twice) / 2;
}

// The search resumes one character after each match, so overlapping matches count too.
size_t Count(const std::string& text, const std::string& word)
{
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        n++;
    return n;
}

}  // namespace

TEST(GShellVrml, FaceWithHoleIsWrittenAsItsTriangles)
{
    // A 4 x 4 square with a 2 x 2 square hole: 12 units of surface.
    const std::vector<Point3<float>> points = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0},
                                               {1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}};
    // The negative count marks the next four indices as a hole in the face before it. The list
    // holds 1 + 4 + 1 + 4 = 10 integers, the length passed to the shell.
    const int faces[] = {4, 0, 1, 2, 3, -4, 4, 5, 6, 7};
    Ref<GShell> shell(new GShell(8, points.data(), 10, faces));
    const std::string text = Write(shell.get(), true);
    const auto written = CoordFaces(text);
    ASSERT_GT(written.size(), 1u) << text;
    double area = 0;
    for (const auto& face : written) {
        EXPECT_EQ(face.size(), 3u) << text;
        // The written indices are looked up in the original points, so the text must keep their
        // numbering. Triangles that covered the hole would add up to 16, not 12.
        area += Area(points, face);
    }
    EXPECT_NEAR(area, 12.0, 1e-4) << text;
    // The header counts the shell's own single face, not the triangles written for it.
    EXPECT_NE(text.find("# Shell Vertices = 8, Faces = 1"), std::string::npos) << text;
}

TEST(GShellVrml, LayoutOfBothForms)
{
    const std::vector<Point3<float>> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // Vertices only: no index list in either form.
    Ref<GShell> bare(new GShell(4, points.data(), 0, nullptr));
    for (bool vrml2 : {true, false}) {
        const std::string text = Write(bare.get(), vrml2);
        EXPECT_EQ(text.find("coordIndex"), std::string::npos) << text;
        EXPECT_NE(text.find(vrml2 ? "coord Coordinate {point[" : "Coordinate3 {point["),
                  std::string::npos)
            << text;
        // rfind from position 0 can match only at the start, so this tests how the text begins.
        EXPECT_EQ(text.rfind(vrml2 ? "IndexedFaceSet {" : "Separator {", 0), 0u) << text;
    }
    // Two triangles: two lines of three indices and -1.
    const int triangles[] = {3, 0, 1, 2, 3, 0, 2, 3};
    Ref<GShell> two(new GShell(4, points.data(), 8, triangles));
    const std::string text = Write(two.get(), true);
    EXPECT_NE(text.find(" 0, 1, 2, -1,\n\t 0, 2, 3, -1]"), std::string::npos) << text;
    EXPECT_EQ(CoordFaces(text).size(), 2u) << text;
    // The box of the unit square; the search stops before the third size.
    EXPECT_NE(text.find("bboxCenter 0.500000 0.500000 0.000000 bboxSize 1.000000 1.000000"),
              std::string::npos)
        << text;
}

TEST(GShellVrml, PolylineHasNoNormalsOrTextureCoordinates)
{
    const std::vector<Point3<float>> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    const int runs[] = {3, 0, 1, 2};
    Ref<GPolyline> line(new GPolyline);
    line->SetV(3, points.data());
    line->SetFaceList(4, runs);
    // Normals, colours and texture coordinates are all set, so those missing from the text were
    // left out by the writer, not absent from the line.
    line->SetVN(3, points.data(), 1);
    line->SetVC(3, points.data());
    line->SetVP(0, 3, points.data(), 2);
    const std::string text = Write(line.get(), true);
    EXPECT_EQ(text.rfind("IndexedLineSet {", 0), 0u) << text;
    EXPECT_EQ(text.find("normal"), std::string::npos) << text;
    EXPECT_EQ(text.find("texCoord"), std::string::npos) << text;
    EXPECT_NE(text.find("color Color {color["), std::string::npos) << text;
    EXPECT_NE(text.find("colorPerVertex TRUE"), std::string::npos) << text;
}

TEST(GShellVrml, GridWithoutFaceListIsWrittenAsTriangles)
{
    Ref<GMesh> mesh(new GMesh);
    const std::vector<Point3<float>> points = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0},
                                               {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
    mesh->SetV(6, points.data());
    // Two rows of three vertices enclose two cells, each written as two triangles: four faces.
    mesh->rows = 2;
    mesh->columns = 3;
    const std::string text = Write(mesh.get(), true);
    const auto faces = CoordFaces(text);
    ASSERT_EQ(faces.size(), 4u) << text;
    for (const auto& face : faces)
        EXPECT_EQ(face.size(), 3u) << text;
    // Writing must not leave the generated triangles behind as the mesh's own face list.
    EXPECT_EQ(mesh->HeldFaces().getLength(), 0);
    // The whole grid goes into one node.
    EXPECT_EQ(Count(text, "IndexedFaceSet"), 1u);
}
