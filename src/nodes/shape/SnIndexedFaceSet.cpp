#include "nodes/shape/SnIndexedFaceSet.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "base/GReporter.h"
#include "geometry/GCreaseNormalJobs.h"
#include "geometry/GShellI.h"
#include "geometry/GVertexFace.h"
#include "geometry/GVertexITable.h"
#include "geometry/PrimitiveBuilders.h"
#include "nodes/shape/CoordIndexWalk.h"
#include "nodes/shape/SnColor.h"
#include "nodes/shape/SnCoordinate.h"
#include "nodes/shape/SnTextureCoordinate.h"
#include "nodes/shape/SnTextureCoordinateGenerator.h"
#include "render/GBBoxTraversal.h"
#include "render/GTraversal.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnIndexedFaceSet, SnGeometryNode)

SnIndexedFaceSet::~SnIndexedFaceSet()
{
    // While this node can still make the lists its shell let go.
    if (GShell* s = getShell())
        s->LeaveTopologySource();
}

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

int SnIndexedFaceSet::Do(GglRenderTraversal& t)
{
    RenderRoadOptions options;
    options.colourAlpha = &color;
    options.occlusion = true;
    return RenderRoad(t, options);
}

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
    SnNode* node = propertyNode(color, nullptr, {SnColor::info, SnColorRGBA::info});
    const SnColor* rgb = node && node->IsA(SnColor::info) ? static_cast<SnColor*>(node) : nullptr;
    const SnColorRGBA* rgba =
        node && node->IsA(SnColorRGBA::info) ? static_cast<SnColorRGBA*>(node) : nullptr;
    const int count = rgb ? rgb->color.getNum() : rgba ? rgba->color.getNum() : 0;
    // The shell may still refer to the old storage of either colour kind, which the change may
    // have freed: every colour array is replaced, never left pointing there.
    if (!rgb && !rgba) {
        clearColours(*shell);
        setRedraw();
        return 1;
    }
    const bool indexed = shell->IsA(GShellI::info);
    if (indexed || colorPerVertex.getValue()) {
        // Vertex colours, through the tuples' colour indices on an indexed shell.
        if (count == 0 || count < valuesRead(*shell, &GVertexI::color, changeRules))
            return dropShell(changeRules);
        clearColours(*shell);
        if (rgb)
            shell->SetVCByRef(count, rgb->color.getValues());
        else
            shell->SetVCRGBAByRef(count, rgba->color.getValues());
        shell->MarkDynamic();
    } else {
        // A direct shell holds copies of face colours.
        clearColours(*shell);
        if (count > 0 && colorIndex.getNum() > 0) {
            if (rgb)
                shell->SetFCByIndex(colorIndex.getNum(), colorIndex.getValues(), count,
                                    rgb->color.getValues());
            else
                shell->SetFCRGBAByIndex(colorIndex.getNum(), colorIndex.getValues(), count,
                                        rgba->color.getValues());
        } else if (count > 0) {
            if (rgb)
                shell->SetFC(count, rgb->color.getValues());
            else
                shell->SetFCRGBA(count, rgba->color.getValues());
        }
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

// The working values of one build: the property nodes and their value counts (-1 for none), the
// normal and colour decisions and bindings, and the largest index of each kind the shell reads.
struct SnIndexedFaceSet::Build {
    GReporter* reporter = nullptr;
    bool warns = false;  // data warnings only with detailed warnings on

    SnCoordinate* coordNode = nullptr;
    SnNode* colorNode = nullptr;  // the Color or the ColorRGBA
    SnColor* rgb = nullptr;
    SnColorRGBA* rgba = nullptr;
    SnNormal* normalNode = nullptr;
    SnNode* texNode = nullptr;
    SnTextureCoordinate* texPoints = nullptr;
    int nCoord = -1, nNormal = -1, nColor = -1, nTex = -1;

    bool faceNormals = false, creaseNormals = false, indexed = false;
    Binding normalBinding = Binding::coordIndex;
    Binding colourBinding = Binding::coordIndex;
    IntArray creaseGroups;  // per coordIndex position, with crease normals
    // Per coordIndex position, the first position whose corner makes the same tuple, when the
    // tuples are (position, crease group, position, position).
    IntArray firstCorners;
    bool everyCornerGrouped = false;  // every entry naming a position has a group and first
    // The shell's faces are the list's, every entry a corner of its tuple by position and group.
    bool facesAsListed = false;
    // The tuples were taken by position and crease group (walkTuplesByGroup).
    bool byGroup = false;
    // With crease normals, those of the faces and of the groups, as the list orders them.
    PointArray creaseFaceNormals, creaseSlotNormals;

    int maxNormal = -1, maxColour = -1, maxTex = -1;
};

int SnIndexedFaceSet::BuildShell(GTraversal& t)
{
    Build b;
    b.reporter = t.getReporter();
    b.warns = b.reporter && b.reporter->verbose;
    SetShell(nullptr);

    resolveProperties(&t, b);
    if (b.nCoord < 0 || coordIndex.getNum() < 3)
        return 0;
    for (SnMFInt32* list : {&colorIndex, &normalIndex, &texCoordIndex})
        if (list->getNum() == 0)
            list->setDefault(true);
    chooseBindings(b);

    GShell* shell = b.indexed ? makeIndexedShell(b) : makeDirectShell(b);
    shell->UpdateActions();
    if (b.indexed && b.creaseNormals && ccw.getValue())
        adoptCreaseNormals(*static_cast<GShellI*>(shell), b);
    // Freed before the pieces are cut, whose arrays then take their room.
    b.creaseFaceNormals = PointArray();
    b.creaseSlotNormals = PointArray();
    applyNormals(*shell, b);
    applyColours(*shell, b);
    applyTexCoords(t, *shell, b);
    if (b.faceNormals)
        shell->flags |= GShell::NoVertexNormalsFlag;
    if (!convex.getValue())
        shell->Triangulate();

    const int limit = t.player ? 2147483647 : GShell::maxSubMeshVertices;
    const int points = shell->v.getLength();
    const bool subMeshes = points > limit || (b.indexed && points > 8 && t.player) ||
        (!b.indexed && shell->Faces().getLength() < points);
    if (subMeshes && !shell->subMeshes)
        shell->CreateSubMeshes(GShell::maxSubMeshVertices);
    // Tuples by crease group come from the fields alone: once the pieces draw the shell, its
    // lists go, and this node makes them again for the rare reader.
    if (remakesTopology && b.byGroup && convex.getValue() && shell->subMeshes && sameAsPlain(b))
        shell->SetTopologySource(this);
    return 1;
}

bool SnIndexedFaceSet::sameAsPlain(const Build& b)
{
    Build plain;
    resolveProperties(nullptr, plain);
    return plain.coordNode == b.coordNode && plain.colorNode == b.colorNode &&
        plain.normalNode == b.normalNode && plain.texNode == b.texNode;
}

bool SnIndexedFaceSet::RemakeTopology(GShell const& s, GFaceList& faces, Array<GVertexI>* tuples)
{
    if (&s != getShell() || !tuples || !remakesTopology)
        return false;
    Build b;  // no reporter: the build reported what the fields lack
    resolveProperties(nullptr, b);
    if (b.nCoord < 0 || coordIndex.getNum() < 3)
        return false;
    chooseBindings(b);
    if (!b.indexed || !tuplesByGroup(b))
        return false;
    faces = GFaceList();
    *tuples = Array<GVertexI>();
    walkTuplesByGroup(b, *tuples, faces);
    if (faces.getCapacity() != faces.getLength())
        faces.Resize(faces.getLength(), false, true);
    return true;
}

void SnIndexedFaceSet::TopologyNotRemade(GShell const&)
{
    remakesTopology = false;
}

void SnIndexedFaceSet::resolveProperties(GTraversal* t, Build& b)
{
    b.coordNode = static_cast<SnCoordinate*>(propertyNode(coord, t, {SnCoordinate::info}));
    b.colorNode = propertyNode(color, t, {SnColor::info, SnColorRGBA::info});
    b.normalNode = static_cast<SnNormal*>(propertyNode(normal, t, {SnNormal::info}));
    b.texNode = propertyNode(
        texCoord, t,
        {SnTextureCoordinate::info, SnMultiTextureCoordinate::info, SnTexCoordGenerator::info});

    b.nCoord = b.coordNode && b.coordNode->point.getNum() > 0 ? b.coordNode->point.getNum() : -1;
    b.nNormal =
        b.normalNode && b.normalNode->vector.getNum() > 0 ? b.normalNode->vector.getNum() : -1;
    if (b.nNormal < 0)
        b.normalNode = nullptr;
    if (b.colorNode && b.colorNode->IsA(SnColor::info))
        b.rgb = static_cast<SnColor*>(b.colorNode);
    if (b.colorNode && b.colorNode->IsA(SnColorRGBA::info))
        b.rgba = static_cast<SnColorRGBA*>(b.colorNode);
    b.nColor = b.rgb && b.rgb->color.getNum() > 0 ? b.rgb->color.getNum() : -1;
    if (b.rgb && b.nColor < 0) {
        b.rgb = nullptr;
        b.colorNode = nullptr;  // a Color without colours counts as none
    }
    if (b.texNode && b.texNode->IsA(SnTextureCoordinate::info))
        b.texPoints = static_cast<SnTextureCoordinate*>(b.texNode);
    b.nTex = b.texPoints && b.texPoints->point.getNum() > 0 ? b.texPoints->point.getNum() : -1;
    if (b.texPoints && b.nTex < 0)
        b.texNode = b.texPoints = nullptr;
}

void SnIndexedFaceSet::chooseFirstBindings(Build& b)
{
    // Normals: given, flat, crease groups or the shell's own smooth ones.
    const double crease = creaseAngle.getValue();
    if (!normalPerVertex.getValue())
        b.faceNormals = true;
    else if (!b.normalNode) {
        if (crease < 0.0001)
            b.faceNormals = true;
        else if (normalIndex.getNum() == 0 && creaseAngle.getValue() < 3.1f)
            b.creaseNormals = true;
    }

    if (normalIndex.getNum() > 0) {
        b.normalBinding =
            normalPerVertex.getValue() ? Binding::indexAtCorner : Binding::indexAtFace;
        b.indexed = true;
    } else if (b.faceNormals) {
        b.normalBinding = Binding::faceNumber;
    }
    if (colorIndex.getNum() > 0) {
        b.colourBinding = colorPerVertex.getValue() ? Binding::indexAtCorner : Binding::indexAtFace;
        b.indexed = true;
    } else if (!colorPerVertex.getValue() && b.colorNode) {
        b.colourBinding = Binding::faceNumber;
        b.indexed = true;
    }
    if (texCoordIndex.getNum() > 0)
        b.indexed = true;
}

GCreaseNormalJob SnIndexedFaceSet::creaseJob(const Build& b) const
{
    GCreaseNormalJob job;
    job.length = coordIndex.getNum();
    job.coordIndex = coordIndex.getValues();
    job.coordCount = b.nCoord;
    job.coords = b.coordNode->point.getValues();
    job.creaseAngle = creaseAngle.getValue();
    job.ccw = ccw.getValue();
    // Colours and texture coordinates by position: a corner's tuple is its position and group.
    job.firstCorners = b.colourBinding == Binding::coordIndex && texCoordIndex.getNum() == 0;
    return job;
}

bool SnIndexedFaceSet::CreaseNormalJob(GCreaseNormalJob& job)
{
    if (getShell())
        return false;
    Build b;
    resolveProperties(nullptr, b);
    if (b.nCoord < 0 || coordIndex.getNum() < 3)
        return false;
    chooseFirstBindings(b);
    if (!b.creaseNormals)
        return false;
    job = creaseJob(b);
    return true;
}

void SnIndexedFaceSet::chooseBindings(Build& b)
{
    chooseFirstBindings(b);
    if (b.creaseNormals) {
        // Computed ahead when the frame's jobs hold exactly this call.
        const GCreaseNormalJob job = creaseJob(b);
        GCreaseNormals r;
        GCreaseNormalJobs* ahead = GCreaseNormalJobs::Active();
        if (!ahead || !ahead->Take(this, job, r))
            r = job.Compute();
        b.creaseFaceNormals = std::move(r.faceNormals);
        b.creaseGroups = std::move(r.normalIndex);
        b.firstCorners = std::move(r.firstCorners);
        b.creaseSlotNormals = std::move(r.slotNormals);
        b.everyCornerGrouped = r.everyCorner;
        const int joined = r.answer;
        if (joined > 0) {
            b.indexed = true;
        } else {
            b.creaseNormals = false;
            if (joined == -1) {  // no two faces meet under the angle: flat
                b.faceNormals = true;
                b.normalBinding = Binding::faceNumber;
            }
        }
    }
    // A single face's own normals are its face normal, unless the file gives it one: that one
    // reaches the corners through their tuples.
    if (b.faceNormals && (coordIndex.getNum() > 5 || b.normalNode))
        b.indexed = true;
}

namespace {

CoordIndexWalk walkOver(const SnMFInt32& coordIndex, int nCoord, GReporter* reporter, bool indexed)
{
    CoordIndexWalk walk;
    walk.index = coordIndex.getValues();
    walk.count = coordIndex.getNum();
    walk.nCoord = nCoord;
    walk.reporter = reporter;
    walk.indexed = indexed;
    walk.skipRepeatedFirst = !indexed;
    return walk;
}

}  // namespace

GShell* SnIndexedFaceSet::makeDirectShell(Build& b)
{
    GFaceList faces;
    walkOver(coordIndex, b.nCoord, b.reporter, false).run(faces, [](int32_t v, int, int) {
        return v;
    });
    auto* shell = new GShell;
    SetShell(shell);
    shell->SetVByRef(b.nCoord, b.coordNode->point.getValues());
    shell->SetFaceList(faces);
    b.maxNormal = b.maxColour = b.maxTex = b.nCoord - 1;
    return shell;
}

GShell* SnIndexedFaceSet::makeIndexedShell(Build& b)
{
    auto* shell = new GShellI;
    SetShell(shell);
    shell->SetVByRef(b.nCoord, b.coordNode->point.getValues());
    shell->TuplesToChange().Resize(0);
    b.maxNormal = b.maxColour = b.maxTex = -1;
    // Without a node to count against, normal and texture indices only name slots that the
    // shell fills itself: an index beyond every corner and point would size those arrays from
    // the file's numbers, so it falls back like an index beyond a node's values.
    const int slots = std::max(b.nCoord, coordIndex.getNum());
    const int normalLimit = b.normalNode ? b.nNormal : slots;
    int texLimit = b.texPoints ? b.nTex : slots;
    if (b.texNode && b.texNode->IsA(SnMultiTextureCoordinate::info)) {
        const SnMFNode& entries = static_cast<SnMultiTextureCoordinate*>(b.texNode)->coord;
        for (int unit = 0; unit < std::min(entries.getNum(), 8); ++unit)
            if (SnNode* entry = entries.get1(unit); entry && entry->IsA(SnTextureCoordinate::info))
                texLimit =
                    std::max(texLimit, static_cast<SnTextureCoordinate*>(entry)->point.getNum());
    }
    GFaceList faces;
    if (tuplesByGroup(b)) {
        b.byGroup = true;
        b.facesAsListed = walkTuplesByGroup(b, shell->TuplesToChange(), faces);
    } else {
        GVertexITable table(shell->TuplesToChange(), b.nCoord, coordIndex.getNum());
        walkOver(coordIndex, b.nCoord, b.reporter, true)
            .run(faces, [&](int32_t v, int p, int face) {
                GVertexI c;
                c.vertex = v;
                c.normal = b.faceNormals ? face : v;
                if (b.creaseNormals) {
                    if (p < b.creaseGroups.getLength() && b.creaseGroups[p] >= 0)
                        c.normal = b.creaseGroups[p];
                } else {
                    c.normal = bound(b.normalBinding, normalIndex, p, face, normalLimit, c.normal);
                }
                c.texCoord = checkedEntry(texCoordIndex, p, texLimit, v);
                c.color = bound(b.colourBinding, colorIndex, p, face, b.nColor, v);
                b.maxNormal = std::max(b.maxNormal, c.normal);
                b.maxColour = std::max(b.maxColour, c.color);
                b.maxTex = std::max(b.maxTex, c.texCoord);
                return table.Lookup(c, 1);
            });
    }
    shell->SetChanged();
    shell->edit_flags |= GShellI::EditTuples;
    // The walk closes only whole faces, each corner a tuple just made.
    shell->TakeFaceList(std::move(faces));
    shell->vn.Resize(b.maxNormal + 1);
    return shell;
}

bool SnIndexedFaceSet::walkTuplesByGroup(Build& b, Array<GVertexI>& tuples, GFaceList& faces)
{
    // Each corner's tuple is the one its first equal corner made: no table to look in.
    const int entries = coordIndex.getNum();
    // Room for a tuple a corner, written in place; the maxima kept in locals, which the
    // tuples and places written never alias.
    tuples.Resize(entries);
    GVertexI* made = tuples.getData();
    int count = 0;
    int32_t const* groups = b.creaseGroups.getData();
    int32_t const* firsts = b.firstCorners.getData();
    int32_t maxGroup = -1, maxPosition = -1;
    // Read only at corners the walk took before: no value to start from.
    std::unique_ptr<int32_t[]> tupleAt(new int32_t[size_t(entries)]);
    const bool asListed =
        walkOver(coordIndex, b.nCoord, b.reporter, true).run(faces, [&](int32_t v, int p, int) {
            const int32_t first = firsts[p];
            int32_t tuple;
            if (first == p) {
                // A later corner of the tuple has its position and group: the maxima are the
                // first corners'.
                const int32_t group = groups[p];
                maxGroup = std::max(maxGroup, group);
                maxPosition = std::max(maxPosition, v);
                tuple = count;
                made[count++] = GVertexI {v, group, v, v};
            } else {
                tuple = tupleAt[size_t(first)];
            }
            tupleAt[size_t(p)] = tuple;
            return tuple;
        });
    b.maxNormal = std::max(b.maxNormal, maxGroup);
    b.maxColour = std::max(b.maxColour, maxPosition);
    b.maxTex = std::max(b.maxTex, maxPosition);
    if (tuples.getCapacity() > count)
        tuples.Resize(count, false, true);
    return asListed;
}

void SnIndexedFaceSet::adoptCreaseNormals(GShellI& shell, Build& b) const
{
    // The grouping made its normals face by face along the list: the shell takes them when its
    // faces are the list's faces, corner by corner, each corner with its group. A walk that took
    // every entry, each corner's tuple its position and group, made them so.
    if (b.facesAsListed) {
        shell.AdoptNormals(b.creaseFaceNormals, b.creaseSlotNormals);
        return;
    }
    const GFaceList& list = shell.Faces();
    const int* f = list.getData();
    const int n = list.getLength();
    const GVertexI* tuples = shell.Tuples().getData();
    const int tupleCount = shell.Tuples().getLength();
    const int32_t* index = coordIndex.getValues();
    const int32_t* groups = b.creaseGroups.getData();
    const int entries = coordIndex.getNum();
    if (b.creaseGroups.getLength() != entries)
        return;
    int q = 0, p = 0, faces = 0;
    while (q < n) {
        const int count = f[q++];
        if (count < 0 || count > n - q)
            return;  // a hole, or a run cut short
        for (int k = 0; k < count; ++k, ++p) {
            const int t = f[q + k];
            if (p >= entries || index[p] < 0 || t < 0 || t >= tupleCount ||
                tuples[t].vertex != index[p] || tuples[t].normal != groups[p])
                return;
        }
        q += count;
        if (p < entries && index[p] >= 0)
            return;  // the face goes on in the list
        ++p;
        ++faces;
    }
    if (p >= entries && faces == b.creaseFaceNormals.getLength())
        shell.AdoptNormals(b.creaseFaceNormals, b.creaseSlotNormals);
}

bool SnIndexedFaceSet::tuplesByGroup(const Build& b) const
{
    // Every corner the walk takes (an index below the coordinate count) has a group, and with
    // it the first corner of its position and group: the grouping gives every corner it takes
    // both, the first at or before it, and says whether it left out any such entry.
    const int entries = coordIndex.getNum();
    return b.creaseNormals && b.everyCornerGrouped && b.firstCorners.getLength() == entries &&
        b.creaseGroups.getLength() == entries;
}

int32_t SnIndexedFaceSet::bound(Binding binding, const SnMFInt32& list, int p, int face, int limit,
                                int32_t start)
{
    switch (binding) {
    case Binding::indexAtCorner:
        return checkedEntry(list, p, limit, start);
    case Binding::indexAtFace:
        return checkedEntry(list, face, limit, start);
    case Binding::faceNumber:
        return face;
    case Binding::coordIndex:
        break;
    }
    return start;
}

void SnIndexedFaceSet::applyNormals(GShell& shell, const Build& b)
{
    if (!b.normalNode)
        return;
    const Point3<float>* vectors = b.normalNode->vector.getValues();
    const bool negate = !ccw.getValue();
    if (normalPerVertex.getValue()) {
        if (b.nNormal >= b.maxNormal + 1)
            shell.SetVNByRef(b.nNormal, vectors, true, negate);
        else if (b.warns)
            b.reporter->Warning("IndexedFaceSet: to few vertex normals %d  Required : %d",
                                b.nNormal, b.maxNormal + 1);
        return;
    }
    const int faceCount = shell.GetFaceCount();
    if (faceCount > b.nNormal) {
        if (b.warns)
            b.reporter->Warning("IndexedFaceSet: to few face normals %d  Required : %d", b.nNormal,
                                faceCount);
    } else if (b.indexed) {
        shell.SetVNByRef(b.nNormal, vectors, true, negate);
    }
    shell.flags |= GShell::NoVertexNormalsFlag;
}

void SnIndexedFaceSet::applyColours(GShell& shell, const Build& b)
{
    if (!b.colorNode)
        return;
    const SnColor* rgb = b.rgb;
    const SnColorRGBA* rgba = b.rgba;
    const int count = rgb ? b.nColor : rgba->color.getNum();
    if (b.indexed || colorPerVertex.getValue()) {
        // Compared with the largest index itself: one past the largest int32 does not exist.
        const int64_t needed = b.indexed ? int64_t(b.maxColour) + 1 : b.nCoord;
        if (count >= needed && count > 0) {
            if (rgb)
                shell.SetVCByRef(count, rgb->color.getValues());
            else
                shell.SetVCRGBAByRef(count, rgba->color.getValues());
        } else if (b.warns) {
            b.reporter->Warning(b.indexed
                                    ? "IndexedFaceSet: to few colors %d  Required : %d"
                                    : "IndexedFaceSet: to few vertex colors %d  Required : %d",
                                count, int(std::min<int64_t>(needed, INT32_MAX)));
        }
        return;
    }
    // A direct shell with colours per face.
    if (count <= 0)
        return;
    if (colorIndex.getNum() == 0) {
        if (rgb)
            shell.SetFC(count, rgb->color.getValues());
        else
            shell.SetFCRGBA(count, rgba->color.getValues());
    } else if (rgb) {
        shell.SetFCByIndex(colorIndex.getNum(), colorIndex.getValues(), count,
                           rgb->color.getValues());
    } else {
        shell.SetFCRGBAByIndex(colorIndex.getNum(), colorIndex.getValues(), count,
                               rgba->color.getValues());
    }
}

void SnIndexedFaceSet::applyTexCoords(GTraversal& t, GShell& shell, const Build& b)
{
    const int needed = b.maxTex + 1;
    int units = 1;
    if (b.texNode && b.texNode->IsA(SnTexCoordGenerator::info)) {
        shell.SetVP(0, 0, nullptr, 2);
        shell.SetTexGen(0, static_cast<SnTexCoordGenerator*>(b.texNode));
    } else if (b.texPoints) {
        PointArray coords;
        b.texPoints->point.getPoint(coords);
        if (b.nTex < needed) {
            if (b.warns)
                b.reporter->Warning(
                    "IndexedFaceSet %s: to few texture coordinates %d  Required : %d",
                    getName().getString(), b.nTex, needed);
            coords.Resize(needed);
            for (int i = b.nTex; i < needed; ++i)
                coords[i] = coords[i % b.nTex];
        }
        shell.SetVP(0, coords, 2);
    } else if (b.texNode && b.texNode->IsA(SnMultiTextureCoordinate::info)) {
        units = 0;
        const SnMFNode& entries = static_cast<SnMultiTextureCoordinate*>(b.texNode)->coord;
        const int n = std::min(entries.getNum(), 8);
        for (int unit = 0; unit < n; ++unit) {
            SnNode* entry = entries.get1(unit);
            entry = entry ? entry->Eval(t) : nullptr;
            if (!entry)
                continue;
            if (entry->IsA(SnTexCoordGenerator::info)) {
                shell.SetTexGen(unit, static_cast<SnTexCoordGenerator*>(entry));
            } else if (entry->IsA(SnTextureCoordinate::info)) {
                const SnMFVec2f& points = static_cast<SnTextureCoordinate*>(entry)->point;
                PointArray coords;
                points.getPoint(coords);
                if (coords.getLength() < needed) {
                    if (b.warns)
                        b.reporter->Warning(
                            "IndexedFaceSet: to few texture coordinates %d  Required : %d",
                            coords.getLength(), needed);
                    coords.Resize(needed, true);
                }
                shell.SetVP(unit, coords, 2);
            } else if (entry->IsA(SnCoordinate::info) || entry->IsA(SnNormal::info)) {
                const SnMFVec3f& points = entry->IsA(SnCoordinate::info)
                    ? static_cast<SnCoordinate*>(entry)->point
                    : static_cast<SnNormal*>(entry)->vector;
                if (points.getNum() >= needed) {
                    shell.SetVPByRef(unit, points.getNum(), points.getValues(), 3);
                } else {
                    // Too short to be read in place: a copy lengthened like a short list.
                    PointArray coords;
                    coords.Resize(needed, true);
                    std::copy(points.getValues(), points.getValues() + points.getNum(),
                              coords.getData());
                    shell.SetVP(unit, coords, 3);
                }
            } else {
                continue;
            }
            units = unit + 1;
        }
    } else if (convex.getValue()) {
        // The default coordinates of the bounding box, made when a texture first needs them.
        shell.flags |= GShell::DefaultTexCoordsFlag;
    } else {
        // Made now: triangulating may add vertices, which take interpolated coordinates.
        PointArray coords;
        coords.Resize(std::max(needed, 0), true);
        const BBox3<float> box = *shell.GetBBox();
        if (b.indexed)
            ComputeBoxParams(box, static_cast<GShellI&>(shell).Tuples(), shell.v, coords);
        else
            ComputeBoxParams(box, shell.v, coords);
        shell.SetVP(0, coords, 2);
    }
    if (units != shell.numTexUnits) {
        shell.edit_flags |= GShell::EditVertexAttributes;
        shell.numTexUnits = units;
    }
}
