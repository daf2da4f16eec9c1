#include "nodes/shape/SnIndexedFaceSet.h"

#include <algorithm>

#include "base/GReporter.h"
#include "geometry/GShellI.h"
#include "geometry/GVertexFace.h"
#include "geometry/GVertexITable.h"
#include "geometry/PrimitiveBuilders.h"
#include "nodes/shape/CoordIndexWalk.h"
#include "nodes/shape/SnColor.h"
#include "nodes/shape/SnCoordinate.h"
#include "nodes/shape/SnTextureCoordinate.h"
#include "render/GBBoxTraversal.h"
#include "render/GTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnIndexedFaceSet, SnGeometryNode)

SnIndexedFaceSet::SnIndexedFaceSet()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    const TypeId indices = &SnMFInt32::info;
    r.eventIn("set_colorIndex", SN_FIELD_HANDLER(SnIndexedFaceSet::set_colorIndex), indices,
              SnMFInt32Class, kVrml97Field);
    r.eventIn("set_coordIndex", SN_FIELD_HANDLER(SnIndexedFaceSet::set_coordIndex), indices,
              SnMFInt32Class, kVrml97Field);
    r.eventIn("set_normalIndex", SN_FIELD_HANDLER(SnIndexedFaceSet::set_normalIndex), indices,
              SnMFInt32Class, kVrml97Field);
    r.eventIn("set_texCoordIndex", SN_FIELD_HANDLER(SnIndexedFaceSet::set_texCoordIndex), indices,
              SnMFInt32Class, kVrml97Field);
    r.field("color", color, SnFieldKindExposedField, kVrml97Field);
    r.field("coord", coord, SnFieldKindExposedField, kVrml97Field);
    r.field("normal", normal, SnFieldKindExposedField, kVrml97Field);
    r.field("texCoord", texCoord, SnFieldKindExposedField, kVrml97Field);
    r.field("ccw", ccw, SnFieldKindField, kVrml97Field);
    r.field("colorIndex", colorIndex, SnFieldKindField, kVrml97Field);
    r.field("colorPerVertex", colorPerVertex, SnFieldKindField, kVrml97Field);
    r.field("convex", convex, SnFieldKindField, kVrml97Field);
    r.field("coordIndex", coordIndex, SnFieldKindField, kVrml97Field);
    r.field("creaseAngle", creaseAngle, SnFieldKindField, kVrml97Field);
    r.field("normalIndex", normalIndex, SnFieldKindField, kVrml97Field);
    r.field("normalPerVertex", normalPerVertex, SnFieldKindField, kVrml97Field);
    r.field("solid", solid, SnFieldKindField, kVrml97Field);
    r.field("texCoordIndex", texCoordIndex, SnFieldKindField, kVrml97Field);
    r.field("useTransparentQuality", useTransparentQuality, SnFieldKindExposedField);
    addMetadataField(r);
    markBuiltIn();
}

void SnIndexedFaceSet::set_colorIndex(SnField* value)
{
    assignFromEvent(colorIndex, value);
}

void SnIndexedFaceSet::set_coordIndex(SnField* value)
{
    assignFromEvent(coordIndex, value);
}

void SnIndexedFaceSet::set_normalIndex(SnField* value)
{
    assignFromEvent(normalIndex, value);
}

void SnIndexedFaceSet::set_texCoordIndex(SnField* value)
{
    assignFromEvent(texCoordIndex, value);
}

const SnGeometryNode::PropertyPatch<SnIndexedFaceSet> SnIndexedFaceSet::properties[] = {
    {&SnIndexedFaceSet::coord, &SnIndexedFaceSet::OnCoordChanged, SnCoordinate::info, {}},
    {&SnIndexedFaceSet::color, &SnIndexedFaceSet::OnColorChanged, SnColorNode::info, {}},
    {&SnIndexedFaceSet::normal, &SnIndexedFaceSet::OnNormalChanged, SnNormal::info, {}},
    {&SnIndexedFaceSet::texCoord, &SnIndexedFaceSet::OnTexCoordChanged, SnTextureCoordinate::info,
     SnMultiTextureCoordinate::info},
};

int SnIndexedFaceSet::addChild(SnNode* child)
{
    if (!child)
        return 0;
    return adoptChild(*this, properties, child) ? 1 : SnGeometryNode::addChild(child);
}

bool SnIndexedFaceSet::getBBox(BBox3<float>& box)
{
    if (getShell())
        return SnGeometryNode::getBBox(box);
    if (SnNode* points = coord.getValue())
        if (points->IsA(SnCoordinate::info))
            return static_cast<SnCoordinate*>(points)->getBBox(box);
    return SnGeometryNode::getBBox(box);
}

int SnIndexedFaceSet::Do(GBBoxTraversal& t)
{
    if (getShell())
        return SnGeometryNode::Do(t);
    SnNode* points = coord.getValue();
    return points ? points->Traverse(t) : 0;
}

int SnIndexedFaceSet::OnFieldChanged(SnField* field)
{
    if (std::optional<int> patched = patchField(*this, properties, field))
        return *patched;
    return SnGeometryNode::OnFieldChanged(field);
}

int SnIndexedFaceSet::OnChildChanged(SnNode* child)
{
    return patchChild(*this, properties, child);
}

// A face set answers 1 whatever became of the shell; normals, colours and texture coordinates
// must cover the largest index of their kind that an indexed shell reads.
const SnGeometryNode::PropertyChangeRules SnIndexedFaceSet::changeRules {1, 1, true};

int SnIndexedFaceSet::OnCoordChanged()
{
    return patchCoord(coord, changeRules);
}

int SnIndexedFaceSet::OnColorChanged()
{
    int answer = 0;
    GShell* shell = patchableShell(changeRules, answer);
    if (!shell)
        return answer;
    SnNode* node = propertyNode(color, nullptr, {SnColor::info});
    if (!node) {
        shell->SetVC(0, nullptr);
        shell->SetFC(0, nullptr);
        shell->SetVCRGBA(0, nullptr);
        shell->SetFCRGBA(0, nullptr);
        setRedraw();
        return 1;
    }
    const SnMFColor& colors = static_cast<SnColor*>(node)->color;
    if (colorPerVertex.getValue()) {
        if (colors.getNum() < valuesRead(*shell, &GVertexI::color, changeRules))
            return dropShell(changeRules);
        shell->SetVCByRef(colors.getNum(), colors.getValues());
        shell->SetFC(0, nullptr);
    } else if (colorIndex.getNum() > 0) {
        shell->SetFCByIndex(colorIndex.getNum(), colorIndex.getValues(), colors.getNum(),
                            colors.getValues());
    } else {
        shell->SetFC(colors.getNum(), colors.getValues());
    }
    setRedraw();
    return 1;
}

int SnIndexedFaceSet::OnNormalChanged()
{
    return patchNormals(normal, normalPerVertex.getValue(), ccw.getValue(), changeRules);
}

int SnIndexedFaceSet::OnTexCoordChanged()
{
    return patchTexCoords(texCoord, changeRules);
}

namespace {

// The list's value at position p when it lies inside the list, is not negative and, with a
// limit, below it; else fallback.
int32_t checkedEntry(const SnMFInt32& list, int p, int limit, int32_t fallback)
{
    if (p < 0 || p >= list.getNum())
        return fallback;
    const int32_t value = list[p];
    return value >= 0 && (limit < 0 || value < limit) ? value : fallback;
}

}  // namespace

int SnIndexedFaceSet::BuildShell(GTraversal& t)
{
    GReporter* reporter = t.getReporter();
    const bool warns = reporter && reporter->verbose;
    SetShell(nullptr);

    auto* coordNode = static_cast<SnCoordinate*>(propertyNode(coord, &t, {SnCoordinate::info}));
    SnNode* colorNode = propertyNode(color, &t, {SnColor::info, SnColorRGBA::info});
    auto* normalNode = static_cast<SnNormal*>(propertyNode(normal, &t, {SnNormal::info}));
    SnNode* texNode =
        propertyNode(texCoord, &t, {SnTextureCoordinate::info, SnMultiTextureCoordinate::info});

    const int nCoord = coordNode && coordNode->point.getNum() > 0 ? coordNode->point.getNum() : -1;
    const int nNormal =
        normalNode && normalNode->vector.getNum() > 0 ? normalNode->vector.getNum() : -1;
    if (nNormal < 0)
        normalNode = nullptr;
    auto* rgb =
        colorNode && colorNode->IsA(SnColor::info) ? static_cast<SnColor*>(colorNode) : nullptr;
    auto* rgba = colorNode && colorNode->IsA(SnColorRGBA::info)
        ? static_cast<SnColorRGBA*>(colorNode)
        : nullptr;
    const int nColor = rgb && rgb->color.getNum() > 0 ? rgb->color.getNum() : -1;
    if (rgb && nColor < 0) {
        rgb = nullptr;
        colorNode = nullptr;  // a Color without colours counts as none
    }
    auto* texPoints = texNode && texNode->IsA(SnTextureCoordinate::info)
        ? static_cast<SnTextureCoordinate*>(texNode)
        : nullptr;
    const int nTex = texPoints && texPoints->point.getNum() > 0 ? texPoints->point.getNum() : -1;
    if (texPoints && nTex < 0)
        texNode = texPoints = nullptr;

    if (nCoord < 0 || coordIndex.getNum() < 3)
        return 0;
    for (SnMFInt32* list : {&colorIndex, &normalIndex, &texCoordIndex})
        if (list->getNum() == 0)
            list->setDefault(true);

    // Normals: given, flat, crease groups or the shell's own smooth ones.
    const double crease = creaseAngle.getValue();
    bool faceNormals = false, creaseNormals = false;
    if (!normalPerVertex.getValue())
        faceNormals = true;
    else if (!normalNode) {
        if (crease < 0.0001)
            faceNormals = true;
        else if (normalIndex.getNum() == 0 && creaseAngle.getValue() < 3.1f)
            creaseNormals = true;
    }

    int normalMode = 0, colourMode = 0;
    bool indexed = false;
    if (normalIndex.getNum() > 0) {
        normalMode = normalPerVertex.getValue() ? 1 : 2;
        indexed = true;
    } else if (faceNormals) {
        normalMode = 3;
    }
    if (colorIndex.getNum() > 0) {
        colourMode = colorPerVertex.getValue() ? 1 : 2;
        indexed = true;
    } else if (!colorPerVertex.getValue() && colorNode) {
        colourMode = 3;
        indexed = true;
    }
    if (texCoordIndex.getNum() > 0)
        indexed = true;

    IntArray creaseGroups;
    if (creaseNormals) {
        PointArray unused;
        const int joined = computeNormalIndices(
            coordIndex.getNum(), coordIndex.getValues(), nCoord, coordNode->point.getValues(),
            creaseAngle.getValue(), ccw.getValue(), unused, creaseGroups);
        if (joined > 0) {
            indexed = true;
        } else {
            creaseNormals = false;
            if (joined == -1) {
                faceNormals = true;
                normalMode = 3;
            }
        }
    }
    if (faceNormals && coordIndex.getNum() > 5)
        indexed = true;

    CoordIndexWalk walk;
    walk.index = coordIndex.getValues();
    walk.count = coordIndex.getNum();
    walk.nCoord = nCoord;
    walk.reporter = reporter;
    walk.indexed = indexed;
    walk.skipRepeatedFirst = !indexed;

    GShell* shell;
    int maxNormal = nCoord - 1, maxColour = nCoord - 1, maxTex = nCoord - 1;
    GFaceList faces;
    if (!indexed) {
        walk.run(faces, [](int32_t v, int, int) { return v; });
        shell = new GShell;
        SetShell(shell);
        shell->SetVByRef(nCoord, coordNode->point.getValues());
        shell->SetFaceList(faces);
    } else {
        auto* tuples = new GShellI;
        shell = tuples;
        SetShell(shell);
        shell->SetVByRef(nCoord, coordNode->point.getValues());
        tuples->vi.Resize(0);
        maxNormal = maxColour = maxTex = -1;
        {
            GVertexITable table(tuples->vi, nCoord);
            walk.run(faces, [&](int32_t v, int p, int face) {
                GVertexI c;
                c.vertex = v;
                c.normal = faceNormals ? face : v;
                if (creaseNormals) {
                    if (p < creaseGroups.getLength() && creaseGroups[p] >= 0)
                        c.normal = creaseGroups[p];
                } else if (normalMode == 1) {
                    c.normal = checkedEntry(normalIndex, p, nNormal, c.normal);
                } else if (normalMode == 2) {
                    c.normal = checkedEntry(normalIndex, face, nNormal, c.normal);
                } else if (normalMode == 3) {
                    c.normal = face;
                }
                c.texCoord = checkedEntry(texCoordIndex, p, nTex, v);
                c.color = v;
                if (colourMode == 1)
                    c.color = checkedEntry(colorIndex, p, nColor, v);
                else if (colourMode == 2)
                    c.color = checkedEntry(colorIndex, face, nColor, v);
                else if (colourMode == 3)
                    c.color = face;
                maxNormal = std::max(maxNormal, c.normal);
                maxColour = std::max(maxColour, c.color);
                maxTex = std::max(maxTex, c.texCoord);
                return table.Lookup(c, 1);
            });
        }
        shell->SetChanged();
        tuples->edit_flags |= GShellI::EditTuples;
        shell->SetFaceList(faces);
        shell->vn.Resize(maxNormal + 1);
    }
    shell->UpdateActions();

    const bool ccwOn = ccw.getValue();
    if (normalNode) {
        const Point3<float>* vectors = normalNode->vector.getValues();
        if (normalPerVertex.getValue()) {
            if (nNormal >= maxNormal + 1)
                shell->SetVNByRef(nNormal, vectors, true, !ccwOn);
            else if (warns)
                reporter->Warning("IndexedFaceSet: to few vertex normals %d  Required : %d",
                                  nNormal, maxNormal + 1);
        } else {
            const int faceCount = shell->GetFaceCount();
            if (faceCount > nNormal) {
                if (warns)
                    reporter->Warning("IndexedFaceSet: to few face normals %d  Required : %d",
                                      nNormal, faceCount);
            } else if (indexed) {
                shell->SetVNByRef(nNormal, vectors, true, !ccwOn);
            }
            shell->flags |= GShell::NoVertexNormalsFlag;
        }
    }

    if (colorNode) {
        const int count = rgb ? nColor : rgba->color.getNum();
        const bool perFaceDirect = !indexed && !colorPerVertex.getValue();
        if (!perFaceDirect) {
            const int needed = indexed ? maxColour + 1 : nCoord;
            if (count >= needed && count > 0) {
                if (rgb)
                    shell->SetVCByRef(count, rgb->color.getValues());
                else
                    shell->SetVCRGBAByRef(count, rgba->color.getValues());
            } else if (warns) {
                reporter->Warning(indexed
                                      ? "IndexedFaceSet: to few colors %d  Required : %d"
                                      : "IndexedFaceSet: to few vertex colors %d  Required : %d",
                                  count, needed);
            }
        } else if (count > 0) {
            if (colorIndex.getNum() == 0) {
                if (rgb)
                    shell->SetFC(count, rgb->color.getValues());
                else
                    shell->SetFCRGBA(count, rgba->color.getValues());
            } else if (rgb) {
                shell->SetFCByIndex(colorIndex.getNum(), colorIndex.getValues(), count,
                                    rgb->color.getValues());
            } else {
                shell->SetFCRGBAByIndex(colorIndex.getNum(), colorIndex.getValues(), count,
                                        rgba->color.getValues());
            }
        }
    }
    int units = 1;
    if (texPoints) {
        PointArray coords;
        texPoints->point.getPoint(coords);
        if (nTex < maxTex + 1) {
            if (warns)
                reporter->Warning("IndexedFaceSet %s: to few texture coordinates %d  Required : %d",
                                  getName().getString(), nTex, maxTex + 1);
            coords.Resize(maxTex + 1);
            for (int i = nTex; i <= maxTex; ++i)
                coords[i] = coords[i % nTex];
        }
        shell->SetVP(0, coords, 2);
    } else if (texNode && texNode->IsA(SnMultiTextureCoordinate::info)) {
        units = 0;
        const SnMFNode& entries = static_cast<SnMultiTextureCoordinate*>(texNode)->coord;
        const int n = std::min(entries.getNum(), 8);
        for (int unit = 0; unit < n; ++unit) {
            SnNode* entry = entries.get1(unit);
            entry = entry ? entry->Eval(t) : nullptr;
            if (!entry)
                continue;
            if (entry->IsA(SnTextureCoordinate::info)) {
                const SnMFVec2f& points = static_cast<SnTextureCoordinate*>(entry)->point;
                PointArray coords;
                points.getPoint(coords);
                if (coords.getLength() < maxTex + 1) {
                    if (warns)
                        reporter->Warning(
                            "IndexedFaceSet: to few texture coordinates %d  Required : %d",
                            coords.getLength(), maxTex + 1);
                    coords.Resize(maxTex + 1, true);
                }
                shell->SetVP(unit, coords, 2);
            } else if (entry->IsA(SnCoordinate::info)) {
                const SnMFVec3f& points = static_cast<SnCoordinate*>(entry)->point;
                shell->SetVPByRef(unit, points.getNum(), points.getValues(), 3);
            } else if (entry->IsA(SnNormal::info)) {
                const SnMFVec3f& vectors = static_cast<SnNormal*>(entry)->vector;
                shell->SetVPByRef(unit, vectors.getNum(), vectors.getValues(), 3);
            } else {
                continue;
            }
            units = unit + 1;
        }
    } else {
        PointArray coords;
        coords.Resize(std::max(maxTex + 1, 0), true);
        const BBox3<float> box = *shell->GetBBox();
        if (indexed)
            ComputeBoxParams(box, static_cast<GShellI*>(shell)->vi, shell->v, coords);
        else
            ComputeBoxParams(box, shell->v, coords);
        shell->SetVP(0, coords, 2);
    }
    if (units != shell->numTexUnits) {
        shell->edit_flags |= GShell::EditVertexAttributes;
        shell->numTexUnits = units;
    }

    if (faceNormals)
        shell->flags |= GShell::NoVertexNormalsFlag;
    if (!convex.getValue())
        shell->Triangulate();

    const int limit = t.player ? 2147483647 : GShell::maxSubMeshVertices;
    const int points = shell->v.getLength();
    const bool subMeshes = points > limit || (indexed && points > 8 && t.player) ||
        (!indexed && shell->f.getLength() < points);
    if (subMeshes && !shell->subMeshes)
        shell->CreateSubMeshes(GShell::maxSubMeshVertices);
    return 1;
}
