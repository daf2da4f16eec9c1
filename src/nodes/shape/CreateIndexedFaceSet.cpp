/*
 * Builds scene nodes from shells. Both CreateIndexedFaceSet forms start from newFaceSet, which
 * supplies coordinates, texture coordinates and smoothing, then add colours and write index lists
 * run by run through writeRuns. The indexed form looks each corner up in the shell's tuples and
 * writes extra index lists only where they differ from the coordinate indices. ExpandFaceColors
 * sorts the faces into one shell per colour and sends each through the indexed form, with the
 * colour carried by a material instead of a Color node.
 */
#include "nodes/shape/CreateIndexedFaceSet.h"

#include <vector>

#include "base/Ref.h"
#include "geometry/CompressShell.h"
#include "geometry/FaceRun.h"
#include "geometry/GMesh.h"
#include "geometry/GShellI.h"
#include "nodes/shape/SnAppearance.h"
#include "nodes/shape/SnColor.h"
#include "nodes/shape/SnCoordinate.h"
#include "nodes/shape/SnIndexedFaceSet.h"
#include "nodes/shape/SnMaterial.h"
#include "nodes/shape/SnShape.h"
#include "nodes/shape/SnTextureCoordinate.h"
#include "render/GglRenderTraversal.h"

namespace {

// Smooth shells come back smooth: the face set joins every edge under this angle.
constexpr float kSmoothCreaseAngle = 3.16f;

// Follows a direct write through editValues: the field must lose its default mark to count as set,
// and its watchers are told only once the values are complete.
template <class Field> void markSet(Field& field)
{
    field.setDefault(false);
    field.OnChanged();
}

PointArray placed(const PointArray& points, const Matrix* matrix)
{
    PointArray copy;
    copy.Resize(points.getLength());
    // Without a matrix this is a plain copy, so the node never shares the caller's array.
    for (int i = 0; i < points.getLength(); ++i)
        copy[i] = matrix ? *matrix * points[i] : points[i];
    return copy;
}

// The face list of the shell, made as triangles for a grid mesh that has none.
const GFaceList& facesOf(GShell* shell)
{
    // The type test must come before the cast, and the face list is stored in the shell itself, so
    // a second call finds it there.
    if (shell->Faces().getLength() == 0 && shell->IsA(GMesh::info))
        static_cast<GMesh*>(shell)->ComputeFaceList(false);
    return shell->Faces();
}

// Writes one index list run by run: the run's corners mapped by `value`, reversed when asked,
// each run closed by -1.
template <class Value>
void writeRuns(const GFaceList& faces, bool reverse, SnMFInt32& out, Value value)
{
    auto& list = out.editValues();
    list.Resize(0);
    faces.ForEachRun([&](const FaceRun& run) {
        // A run 4 5 6 7 is written as 4 5 6 7 -1, or as 7 6 5 4 -1 when reversed. Each run is
        // turned within itself, so the order of the runs, and any per-face data matched to it,
        // stays the same.
        for (int i = 0; i < run.size; ++i)
            list.Append(value(run.index[reverse ? run.size - 1 - i : i]));
        list.Append(-1);
    });
    markSet(out);
}

// The parts both shell kinds share: the node, its coordinates, texture coordinates and
// smoothing.
SnIndexedFaceSet* newFaceSet(GShell* shell, const Matrix* coordMatrix, const Matrix* texMatrix,
                             bool solid)
{
    auto* faceSet = new SnIndexedFaceSet;
    if (!solid)
        faceSet->solid.setValue(false);
    faceSet->coord.set(CreateCoordinate(shell->v, coordMatrix), true);
    // Has to run before the length test below, so that coordinates it supplies are written to the
    // node as well.
    shell->MakeDefaultTexCoords();
    if (shell->vp[0].getLength() > 0) {
        PointArray coords;
        coords.Resize(shell->vp[0].getLength());
        for (int i = 0; i < coords.getLength(); ++i)
            coords[i] = shell->vp[0][i];
        faceSet->texCoord.set(CreateTextureCoordinate(coords, texMatrix), true);
    }
    // 3.16 is just above pi, the largest angle two face normals can form, so no shared edge is
    // left sharp. Shells without vertex normals keep the node's default crease angle.
    if (!(shell->flags & GShell::NoVertexNormalsFlag))
        faceSet->creaseAngle.setValue(kSmoothCreaseAngle);
    return faceSet;
}

}  // namespace

SnCoordinate* CreateCoordinate(const PointArray& points, const Matrix* matrix)
{
    auto* node = new SnCoordinate;
    node->point.editValues() = placed(points, matrix);
    markSet(node->point);
    return node;
}

SnColor* CreateColor(const PointArray& colours)
{
    auto* node = new SnColor;
    node->color.editValues() = colours;
    markSet(node->color);
    return node;
}

SnTextureCoordinate* CreateTextureCoordinate(const PointArray& points, const Matrix* matrix)
{
    auto* node = new SnTextureCoordinate;
    node->point.setPoint(placed(points, matrix));
    node->point.setDefault(false);
    return node;
}

SnMaterial* NewMaterial(SnMaterial* source)
{
    auto* material = new SnMaterial;
    if (!source || source == static_cast<SnNode*>(GglRenderTraversal::NotApplied()))
        return material;
    // The two tables are matched by position: a field added to one must be added to the other at
    // the same place. Fields still at their default are skipped, so the new material keeps its own
    // defaults for them.
    SnField* const from[] = {&source->ambientIntensity, &source->diffuseColor,
                             &source->specularColor,    &source->emissiveColor,
                             &source->shininess,        &source->transparency};
    SnField* const to[] = {&material->ambientIntensity, &material->diffuseColor,
                           &material->specularColor,    &material->emissiveColor,
                           &material->shininess,        &material->transparency};
    for (size_t i = 0; i < sizeof from / sizeof from[0]; ++i)
        if (!from[i]->isDefaultValue())
            *to[i] = *from[i];  // copies, clears the default mark and notifies
    material->checkForDefaultValues(0);
    return material;
}

SnIndexedFaceSet* CreateIndexedFaceSet(GShell* shell, bool reverse, const Matrix* coordMatrix,
                                       const Matrix* texMatrix, bool solid)
{
    SnIndexedFaceSet* faceSet = newFaceSet(shell, coordMatrix, texMatrix, solid);
    // Vertex colours win when a shell has both kinds; face colours also need colorPerVertex off,
    // or they would be read per corner.
    if (shell->vc.getLength() > 0) {
        faceSet->color.set(CreateColor(shell->vc), true);
    } else if (shell->fc.getLength() > 0) {
        faceSet->color.set(CreateColor(shell->fc), true);
        faceSet->colorPerVertex.setValue(false);
    }
    // In a plain shell a corner number is already a coordinate index, so it is written unchanged.
    writeRuns(facesOf(shell), reverse, faceSet->coordIndex, [](int v) { return v; });
    return faceSet;
}

SnIndexedFaceSet* CreateIndexedFaceSet(GShellI* shell, bool reverse, const Matrix* coordMatrix,
                                       const Matrix* texMatrix, bool solid, bool geometryOnly)
{
    SnIndexedFaceSet* faceSet = newFaceSet(shell, coordMatrix, texMatrix, solid);
    const Array<GVertexI>& tuples = shell->Tuples();
    // A corner outside the tuples keeps its own number.
    auto tuple = [&](int c) {
        // With no tuples at all every corner takes this path, and the shell is written as if it
        // were a plain one.
        return c >= 0 && c < tuples.getLength() ? tuples[c] : GVertexI {c, c, c, c};
    };
    // Tells whether some tuple's index of the given kind departs from its vertex index. When none
    // does, the extra list can be left out, because an IndexedFaceSet without a colorIndex or
    // texCoordIndex falls back to coordIndex. A tuple {3, 3, 3, 3} needs no list, while one with
    // vertex 3 and colour 5 does.
    auto differs = [&](int32_t GVertexI::*kind) {
        for (int i = 0; i < tuples.getLength(); ++i)
            if (tuples[i].*kind != tuples[i].vertex)
                return true;
        return false;
    };
    const GFaceList& faces = facesOf(shell);
    writeRuns(faces, reverse, faceSet->coordIndex, [&](int c) { return tuple(c).vertex; });
    if (!geometryOnly) {
        if (shell->vc.getLength() > 0) {
            faceSet->color.set(CreateColor(shell->vc), true);
            if (differs(&GVertexI::color))
                writeRuns(faces, reverse, faceSet->colorIndex,
                          [&](int c) { return tuple(c).color; });
        } else if (shell->fc.getLength() > 0) {
            // No colorIndex is written here: with colorPerVertex off and no index list, an
            // IndexedFaceSet takes its colours in face order.
            faceSet->color.set(CreateColor(shell->fc), true);
            faceSet->colorPerVertex.setValue(false);
        }
    }
    if (shell->vp[0].getLength() > 0 && differs(&GVertexI::texCoord))
        writeRuns(faces, reverse, faceSet->texCoordIndex, [&](int c) { return tuple(c).texCoord; });
    // Smoothing groups travel as normal indices; the face set averages one normal per index.
    if (!(shell->flags & GShell::NoVertexNormalsFlag) && !geometryOnly && tuples.getLength() > 0 &&
        differs(&GVertexI::normal))
        writeRuns(faces, reverse, faceSet->normalIndex, [&](int c) { return tuple(c).normal; });
    return faceSet;
}

namespace {

// The faces of one colour on a copy of the source's vertex data.
struct ColourGroup {
    // Has meaning only while coloured is true; otherwise it holds a default point.
    Point3<float> colour;
    bool coloured = true;  // false for the faces beyond the shell's colours
    Ref<GShellI> shell;
    Ref<SnMaterial> material;
};

// Copies positions, tuples, normals, vertex colours and unit-0 texture coordinates, but no faces
// and no face colours. Leaving the face colours out matters: CreateIndexedFaceSet would otherwise
// add a Color node beside the group's material. The normal and texture-coordinate calls act on the
// source before its arrays are measured.
Ref<GShellI> vertexDataOf(GShellI* source)
{
    Ref<GShellI> copy = new GShellI;
    copy->SetV(source->v);
    copy->SetVertices(source->Tuples());
    source->RestoreVertexNormals();
    if (source->vn.getLength() > 0)
        copy->SetVN(source->vn, 0);
    if (source->vc.getLength() > 0)
        copy->SetVC(source->vc);
    source->MakeDefaultTexCoords();
    if (source->vp[0].getLength() > 0) {
        PointArray coords;
        coords.Resize(source->vp[0].getLength());
        for (int i = 0; i < coords.getLength(); ++i)
            coords[i] = source->vp[0][i];
        copy->SetVP(0, coords, 2);
    }
    // Takes over just this one bit, after the setters have run; the copy's other flags stay as
    // they are.
    copy->flags = (copy->flags & ~GShell::NoVertexNormalsFlag) |
        (source->flags & GShell::NoVertexNormalsFlag);
    return copy;
}

}  // namespace

bool ExpandFaceColors(GShellI* shell, SnMaterial* material, SnNode* texture,
                      SnNode* textureTransform, bool solid, bool reverse, bool emissive,
                      SnMFNode& shapes)
{
    const PointArray& colours = shell->fc;
    // groups and faces grow together, so faces[k] always belongs to groups[k]. Growth may move the
    // elements, which is why current is pointed at the new last group right after each push.
    std::vector<ColourGroup> groups;  // in order of first appearance
    ColourGroup* current = nullptr;
    std::vector<GFaceList> faces;
    shell->Faces().ForEachRun([&](const FaceRun& run) {
        if (!run.IsHole()) {
            // Face k takes colour k; faces beyond the colours share one more group.
            const bool coloured = run.face < colours.getLength();
            const Point3<float> colour = coloured ? colours[run.face] : Point3<float>();
            current = nullptr;
            // Colours red, blue, red on faces 0, 1, 2 give two groups, the first with faces 0 and
            // 2. The coloured flag is compared too, so a face without a colour never joins a group
            // whose colour happens to equal the default point.
            for (ColourGroup& g : groups)
                if (g.coloured == coloured && (!coloured || g.colour == colour))
                    current = &g;
            if (!current) {
                ColourGroup g;
                g.colour = colour;
                g.coloured = coloured;
                g.material = NewMaterial(material);
                if (coloured)
                    (emissive ? g.material->emissiveColor : g.material->diffuseColor)
                        .setValue(colour);
                g.shell = vertexDataOf(shell);
                groups.push_back(std::move(g));
                faces.emplace_back();
                current = &groups.back();
            }
        }
        // A hole run leaves current alone and so follows the face before it into the same group.
        if (!current)
            return;  // a hole before any face
        GFaceList& list = faces[current - groups.data()];
        list.Append(run.count);
        for (int i = 0; i < run.size; ++i)
            list.Append(run.index[i]);
    });

    SnNode* const notApplied = GglRenderTraversal::NotApplied();
    // The test reads k before lowering it, so three groups are visited as 2, 1, 0 and the unsigned
    // counter ends the loop without an extra pass.
    for (size_t k = groups.size(); k-- > 0;) {
        ColourGroup& g = groups[k];
        g.shell->SetFaceList(faces[k]);
        auto* appearance = new SnAppearance;
        appearance->material.set(g.material.get(), true);
        if (texture && texture != notApplied)
            appearance->texture.set(texture, true);
        if (textureTransform && textureTransform != notApplied)
            appearance->textureTransform.set(textureTransform, true);
        auto* shape = new SnShape;
        shape->appearance.set(appearance, true);
        // The compact shell is needed only until the face set has been filled, since the nodes
        // receive copies of its data.
        Ref<GShellI> compact = CompressShell(g.shell.get(), nullptr, 0, 0);
        SnIndexedFaceSet* faceSet =
            CreateIndexedFaceSet(compact.get(), reverse, nullptr, nullptr, true, false);
        if (!solid)
            faceSet->solid.setValue(false);
        shape->geometry.set(faceSet, true);
        shapes.add(shape);
    }
    return shapes.getNum() > 0;
}
