// Mesh export as VRML text: shells write themselves as an IndexedFaceSet or IndexedLineSet
// (VRML97) or as a Separator with property nodes and bindings (VRML 1.0).

#include "geometry/GShellVrml.h"

#include <cstdio>
#include <cstdlib>

#include "base/AStream.h"
#include "geometry/GMesh.h"
#include "geometry/GShell.h"
#include "geometry/GShellI.h"
#include "io/GioTraversal.h"

namespace {

// The property node's keywords, then the point list, then the closing brace.
int WritePart(AStream& s, PointArray& points, bool vrml2, const char* field, const char* node,
              const char* node1, const char* values, const char* values1)
{
    // VRML97 needs the field name before the node, as in coord Coordinate { point ... }, where
    // VRML 1.0 has just Coordinate3 { point ... }.
    if (vrml2)
        s.tok(field);
    s.tok(vrml2 ? node : node1);
    s.BeginBlock();
    s.w(vrml2 ? values : values1);
    points.io(s);
    s.EndBlock();
    return s.nl();
}

// An index list: each run on a line of its own, every index followed by ",", then -1. Holes are
// written as faces. index maps a face-list entry to the number written.
template <class Index>
int WriteIndexList(AStream& s, const char* name, const GFaceList& runs, Index index)
{
    s.w(name);
    s.BeginList();
    const int* data = runs.getData();
    const int n = runs.getLength();
    bool first = true;
    // Each step passes a count and its indices: for {4, 0, 1, 2, 3, -3, 4, 5, 6} i is 0, then 5,
    // then 9, the end.
    for (int i = 0; i < n;) {
        const int count = std::abs(data[i]);
        if (count == 0 || i + 1 + count > n)
            break;  // a damaged run ends the list
        // The separator goes before each run but the first, so none follows the last -1.
        if (!first)
            s.ListSep();
        first = false;
        s.nl();
        for (int k = 1; k <= count; k++) {
            s.w(index(data[i + k]));
            s.ListSep();
        }
        s.w(-1);
        i += count + 1;
    }
    s.EndList();
    return s.nl();
}

}  // namespace

int WriteVrmlCoordinate3(AStream& stream, PointArray& points, bool vrml2)
{
    return WritePart(stream, points, vrml2, "coord", "Coordinate", "Coordinate3", "point", "point");
}

int WriteVrmlNormal3(AStream& stream, PointArray& normals, bool vrml2)
{
    return WritePart(stream, normals, vrml2, "normal", "Normal", "Normal", "vector", "vector");
}

// VRML 1.0 has no Color node, so there the colours become the diffuse colours of a Material.
int WriteVrmlDiffuseColor(AStream& stream, PointArray& colors, int vrml2)
{
    return WritePart(stream, colors, vrml2 != 0, "color", "Color", "Material", "color",
                     "diffuseColor");
}

// Doesn't go through WritePart, because the coordinates are held as three numbers and only x and y
// may be written.
int WriteVrmlTextureCoordinate2(AStream& stream, Array<Point3<float>>& coords, int vrml2)
{
    if (vrml2)
        stream.tok("texCoord");
    stream.tok(vrml2 ? "TextureCoordinate" : "TextureCoordinate2");
    stream.BeginBlock();
    stream.w("point");
    stream.BeginList();
    for (int i = 0; i < coords.getLength(); i++) {
        stream.w(coords[i].x);
        stream.w(coords[i].y);
        stream.ListSep();
        stream.nl();
    }
    stream.EndList();
    stream.EndBlock();
    return stream.nl();
}

// Writes the VRML97 form; the VRML 1.0 form is had by calling WriteVrml with vrml2 false.
int GShell::Do(ISceneWriter& writer)
{
    GioTraversal& t = GioTraversal::Of(writer);
    // The VRML text of a shell is no XML: there the node writes its fields.
    if (t.xmlEncoding || !t.getStream())
        return SnNode::Do(writer);
    return WriteVrml(*t.getStream(), true);
}

int GShell::WriteVrml(AStream& stream, bool vrml2)
{
    return writeVrmlShell(stream, vrml2, nullptr);
}

// Here a face-list entry names a tuple rather than a vertex, so the tuples go along to be looked
// up.
int GShellI::WriteVrml(AStream& stream, bool vrml2)
{
    return writeVrmlShell(stream, vrml2, &Tuples());
}

int GMesh::WriteVrml(AStream& stream, bool vrml2)
{
    // A grid without a face list is written as triangles; the face list is not kept.
    const bool implied = Faces().getLength() == 0;
    if (implied)
        ComputeFaceList(false);
    const int result = GShell::WriteVrml(stream, vrml2);
    if (implied) {
        FacesToChange().Resize(0);
        // GetFaceCount returns any positive cached count, so without this reset it would still
        // report the faces of the list just emptied.
        faceCount = 0;
        GetFaceCount();
    }
    return result;
}

// Writes the points, normals, colours and texture coordinates first and the index lists last. The
// lists follow the same runs and the same choices as the values before them, so a change to one
// must be made in both.
int GShell::writeVrmlShell(AStream& s, bool vrml2, const Array<GVertexI>* tuples)
{
    MakeDefaultTexCoords();
    // Computed normals may have been dropped once sub-meshes were filled. They are brought back
    // first, because fn and vn are read directly below.
    RestoreFaceNormals();
    RestoreVertexNormals();
    const bool lines = HasOpenRuns();
    const int faces = GetFaceCount();  // also brings the hole flag up to date

    // Faces with holes are written as their triangles, so that they read back as the same
    // surface; per-face values follow each triangle's face.
    GFaceList triangles;
    IntArray faceOfTriangle;
    // Open runs are polylines and are never cut into triangles.
    const bool holes = !lines && (flags & HolesFlag);
    if (holes)
        ComputeTriangles(triangles, faceOfTriangle, 1);
    const GFaceList& runs = holes ? triangles : Faces();

    // In VRML97 this node is the shape itself. In VRML 1.0 it only groups the property nodes with
    // the set node opened further down.
    s.tok(vrml2 ? (lines ? "IndexedLineSet" : "IndexedFaceSet") : "Separator");
    s.BeginBlockTab();
    char text[256];
    // Gives the shell's own face count: one face with a hole is reported as 1, even though several
    // triangles are written for it.
    std::snprintf(text, sizeof text,
                  tuples ? " ShellI Vertices = %d, Faces = %d" : " Shell Vertices = %d, Faces = %d",
                  GetVertexCnt(), faces);
    s.nl();
    s.comment(text);
    BBox3<float> box;
    if (getBBox(box)) {
        const Point3<float> size(box.max.x - box.min.x, box.max.y - box.min.y,
                                 box.max.z - box.min.z);
        // The centre is the low corner plus half the size: from 2 to 6 the size is 4 and the
        // centre 4.
        std::snprintf(text, sizeof text, "bboxCenter %f %f %f bboxSize %f %f %f",
                      box.min.x + size.x / 2, box.min.y + size.y / 2, box.min.z + size.z / 2,
                      size.x, size.y, size.z);
        s.comment(text);
    }
    if (v.getLength())
        WriteVrmlCoordinate3(s, v, vrml2);

    bool vertexNormals = false;
    // A VRML97 IndexedLineSet has no field for normals.
    if (!(lines && vrml2)) {
        // Vertex normals win over face normals, and the choice is kept in vertexNormals, which
        // later decides on a normalIndex.
        PointArray* normals = (flags & NoVertexNormalsFlag) ? nullptr : &vn;
        if (normals && normals->getLength()) {
            vertexNormals = true;
            WriteVrmlNormal3(s, *normals, vrml2);
            if (vrml2) {
                s.w("normalPerVertex TRUE");
                s.nl();
                s.w("creaseAngle 3.14");
            } else {
                s.w("NormalBinding { value PER_VERTEX_INDEXED }");
            }
            s.nl();
        } else if (fn.getLength()) {
            PointArray perFace;
            if (holes) {
                for (int k = 0; k < faceOfTriangle.getLength(); k++) {
                    const int face = faceOfTriangle[k];
                    // A face without a normal still gets an entry; leaving it out would shift the
                    // normals of all later triangles.
                    perFace.Append(face >= 0 && face < fn.getLength() ? fn[face] : Point3<float>());
                }
            }
            WriteVrmlNormal3(s, holes ? perFace : fn, vrml2);
            s.w(vrml2 ? "normalPerVertex FALSE" : "NormalBinding { value PER_FACE }");
            s.nl();
        }
    }

    if (vc.getLength()) {
        WriteVrmlDiffuseColor(s, vc, vrml2);
        s.w(vrml2 ? "colorPerVertex TRUE" : "MaterialBinding { value PER_VERTEX_INDEXED }");
        s.nl();
    } else if (fc.getLength()) {
        PointArray perFace;
        // One colour per written face: per triangle when holes were cut up, else per face of the
        // shell.
        const int count = holes ? faceOfTriangle.getLength() : faces;
        for (int k = 0; k < count; k++) {
            const Point3<float>* c = FaceColor(fc, holes ? faceOfTriangle[k] : k);
            // A missing colour becomes VRML's default grey, so that later colours keep their
            // places.
            perFace.Append(c ? *c : Point3<float>(0.8f, 0.8f, 0.8f));
        }
        WriteVrmlDiffuseColor(s, perFace, vrml2);
        s.w(vrml2 ? "colorPerVertex FALSE" : "MaterialBinding { value PER_FACE }");
        s.nl();
    }

    // Only the first texture unit is written, and a VRML97 line set has no field for it.
    const bool texCoords = vp[0].getLength() > 0 && !(lines && vrml2);
    if (texCoords) {
        WriteVrmlTextureCoordinate2(s, vp[0], vrml2);
        if (!vrml2)
            s.w("TextureCoordinateBinding { value PER_VERTEX_INDEXED }");
        s.nl();
    }

    // Without runs no index list is written, and VRML 1.0 gets no set node either.
    if (runs.getLength()) {
        if (!vrml2) {
            s.tok(lines ? "IndexedLineSet" : "IndexedFaceSet");
            s.BeginBlockTab();
        }
        const int limit = tuples ? tuples->getLength() : 0;
        // Answers null for an entry outside the tuples. The callers then write index 0, so every
        // list keeps the same number of entries.
        auto tuple = [&](int k) -> const GVertexI* {
            return k >= 0 && k < limit ? &(*tuples)[k] : nullptr;
        };
        if (tuples) {
            // One walk per list, each taking another member of the same tuple: vertex 7 with
            // normal 2 puts 7 in coordIndex and 2 at the same place in normalIndex.
            WriteIndexList(s, "coordIndex", runs,
                           [&](int k) { return tuple(k) ? tuple(k)->vertex : 0; });
            if (vertexNormals)
                WriteIndexList(s, "normalIndex", runs,
                               [&](int k) { return tuple(k) ? tuple(k)->normal : 0; });
            if (vc.getLength())
                WriteIndexList(s, vrml2 ? "colorIndex" : "materialIndex", runs,
                               [&](int k) { return tuple(k) ? tuple(k)->color : 0; });
            if (texCoords)
                WriteIndexList(s, vrml2 ? "texCoordIndex" : "textureCoordIndex", runs,
                               [&](int k) { return tuple(k) ? tuple(k)->texCoord : 0; });
        } else {
            // Entries are vertex numbers here. The other index lists are left out, and VRML then
            // uses coordIndex for normals, colours and texture coordinates given per vertex.
            WriteIndexList(s, "coordIndex", runs, [](int k) { return k; });
        }
        // Closes the inner set node, which only VRML 1.0 has opened; the outer node is closed for
        // both forms.
        if (!vrml2)
            s.EndBlockTab();
    }
    s.EndBlockTab();
    return s.getStatus();
}
