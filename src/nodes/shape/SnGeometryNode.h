#pragma once
// SnGeometryNode: the base of every geometry node. It owns the node's renderable mesh, a GShell
// built lazily by the concrete class's BuildShell, kept as a cache across frames and dropped when
// one of the node's fields changes (useTransparentQuality excepted). The generic and
// bounding-box visits reach the geometry through that shell, building it on demand.
//
// The base declares `solid` and `useTransparentQuality` but registers neither: each concrete
// class enters them into its own table with the kind and flags it chooses.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>

#include "base/Ref.h"
#include "base/math/BBox3.h"
#include "base/math/Point3.h"
#include "nodes/shape/ShapeFieldFlags.h"
#include "render/GNodeRoles.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnNodeMetadata.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFNumber.h"

class GBBoxTraversal;
class GglRenderTraversal;
class GRaySelectTraversal;
class GShell;
class IPlacedDrawing;
class GTraversal;
class SnTexture;
struct GVertexI;

class SnGeometryNode : public SnChildNode, public GFaceRole {
    SN_NODE_DECLARE(SnGeometryNode);

public:
    SnGeometryNode();
    ~SnGeometryNode() override;  // releases the shell and the part nodes

    using SnChildNode::Do;
    // Every node-valued field under a traverse-all walk, else the shell (built first when the
    // walk builds shells); -1 without one.
    int Do(GTraversal& t) override;
    // The shell's box, built on demand; without a shell the node's generic visit.
    int Do(GBBoxTraversal& t) override;
    // The default render road: the part nodes when there are any, else the shell culled by the
    // view volume and drawn under the current appearance (nothing without one, answer 0), or
    // queued for the transparent pass. Face culling is left as it is.
    int Do(GglRenderTraversal& t) override;
    // Picking: the shell (built on demand) tested with the node's solid and vertex order; 0
    // without a shell.
    int Do(GRaySelectTraversal& t) override;

    // The scene writer: a plain geometry node (this class itself, holding a shell made by other
    // code) is written in the classic encodings as its shell, built first when it has none;
    // every geometry class, and XML output, takes the generic node writer.
    int Do(ISceneWriter& writer) override;

    // A geometry node is never presented as another class, not even its own: null.
    SnNode* EvalAs(TypeId type, int withAttributes) override;

    // Every field but useTransparentQuality drops the shell; all ask for a new box and a redraw.
    int OnFieldChanged(SnField* field) override;

    // The local box: the shell's, else a bounding-box walk over the node. True when a box came.
    virtual bool getBBox(BBox3<float>& box);

    // Queries on the current shell; each answers false while there is none and builds nothing.
    virtual bool isOutside(const Point3<float>& p) const;
    virtual bool isPlanar() const;
    virtual bool isSolid() const;
    virtual bool isConvex() const;
    virtual bool getModeCCW() const;  // true
    virtual int32_t getTransparentQuality() const;

    // The face-tree role (SnGeometryNodeFaces.cpp): the current shell's faces.
    bool JoinsFaceTrees() const override;
    bool RewrittenWhileDrawn() const override;
    bool HasFaces() const override { return shell != nullptr; }
    void MakeFaces(GglRenderState* rs, bool twoSided, GFaceRecord& record,
                   std::vector<uint32_t>& triangles) override;

    // Builds the shell from the fields and installs it with SetShell; the base builds nothing.
    virtual int BuildShell(GTraversal& t);
    // Installs s (counted) in place of the current shell and brings it up to date; null drops it.
    void SetShell(GShell* s);
    GShell* getShell() const { return shell; }
    // Installs the texture units of a MultiTextureCoordinate (at most 8) on a freshly built
    // shell, padding short coordinate lists with a warning. Answers 1 for such a node, 0 for any
    // other (the caller handles plain texture coordinates itself).
    int SetTexGen(GTraversal& t, GShell* s, SnNode* texCoordNode);

    SnSFBool solid {true};
    SnSFInt32 useTransparentQuality;

protected:
    // What a class adds to the render road.
    struct RenderRoadOptions {
        bool defaultForm = false;  // parts first, nothing without an appearance, no face culling
        // Line classes: drawn unlit in the material's colour, no face culling, and the applied
        // material forgotten after drawing so that the next shape loads its own.
        bool lines = false;
        // The point set: drawn unlit like lines, never culled by face.
        bool points = false;
        // A ColorRGBA node in this field makes the shape translucent.
        const SnSFNode* colourAlpha = nullptr;
        // Shells with more vertices than the traversal's occlusion threshold are skipped when an
        // occlusion query finds their box hidden behind what is drawn so far.
        bool occlusion = false;
        // Face culling from this field instead of the node's own solid (a trimmed surface
        // culls as its base surface does).
        const SnSFBool* solidField = nullptr;
        // Text drawn with a font texture: the appearance is applied with this texture on every
        // drawing, the texture is bound before the shell is drawn, and the next shape applies
        // its own appearance again.
        bool fontTextureRoad = false;
        SnTexture* fontTexture = nullptr;
        // Drawn from shared shapes in place, without a shell of its own unless the road needs one.
        const IPlacedDrawing* placed = nullptr;
    };
    // Draws the node along the render road. Answers the shell's answer when drawn, -1 without a
    // shell, -3 when queued for the transparent pass, -4 when culled by the view volume or the
    // occlusion query, or when the material is invisible. Culling comes before anything touches the render state.
    int RenderRoad(GglRenderTraversal& t, const RenderRoadOptions& options);

    // Marks the node's type as one the writers treat as built in (node flag 4); concrete classes
    // call it after registering "metadata", which clears the flag.
    void markBuiltIn() { setFlags(interfaceFixed); }
    // The node a property field holds, evaluated for the walk (plainly, without expanding a
    // prototype instance, when t is null), when it is of one of the kinds; else null.
    static SnNode* propertyNode(const SnSFNode& field, GTraversal* t,
                                std::initializer_list<TypeId> kinds);
    // Adds a local box to the walk: one more contribution to its current box element, and the box
    // placed by the current matrix to its world box. Nothing for an empty box.
    static void addLocalBox(GBBoxTraversal& t, const BBox3<float>& box);
    // An eventIn's value assigned to the field it sets (unless it is that field), which is then
    // notified as set; a value of another type changes nothing.
    static void assignFromEvent(SnField& target, SnField* value);
    // The shell, built with t when there is none yet; null when the class builds none.
    GShell* shellFor(GTraversal& t);

    // A property field, the kinds of node it takes as a child (otherKind may be empty), and the
    // member that patches the shell when the field or the node it holds changes. Each class
    // lists its own, in the order its children are matched.
    template <class Node> struct PropertyPatch {
        SnSFNode Node::*field;
        int (Node::*patch)();
        TypeId kind;
        TypeId otherKind;
    };
    // The patch of the entry whose field is `field`; none when no entry's is.
    template <class Node, std::size_t N>
    static std::optional<int> patchField(Node& node, const PropertyPatch<Node> (&table)[N],
                                         const SnField* field);
    // The patch of the first entry whose field holds child; 0 for none.
    template <class Node, std::size_t N>
    static int patchChild(Node& node, const PropertyPatch<Node> (&table)[N], SnNode* child);
    // Puts child into the first field that takes its kind (notified) and patches it in; false
    // when no field takes it.
    template <class Node, std::size_t N>
    static bool adoptChild(Node& node, const PropertyPatch<Node> (&table)[N], SnNode* child);

    // Patching the shell in place when a property node changes. The classes agree on the steps
    // and differ in what they answer and in what a new array must cover.
    struct PropertyChangeRules {
        int dropped;    // the answer after the change dropped the shell
        int unchanged;  // the answer when the change leaves the shell as it was
        // Normals and texture coordinates cover the largest index of their kind that an indexed
        // shell reads, rather than the shell's positions.
        bool coverIndices;
    };
    // The shell a property change may patch. Null when there is none to patch, with the answer
    // in `answer`: 1 without a shell; the drop answer after dropping it while part nodes stand
    // in for it.
    GShell* patchableShell(const PropertyChangeRules& rules, int& answer);
    // Removes the shell's vertex and face colours, RGB and RGBA.
    static void clearColours(GShell& s);
    // Drops the shell and asks for a new box and a redraw; answers the drop answer.
    int dropShell(const PropertyChangeRules& rules);
    // How many values of one kind the shell reads under the rules.
    static int valuesRead(GShell& s, int32_t GVertexI::*kind, const PropertyChangeRules& rules);
    // A Coordinate with at least the shell's positions, on a shell with faces, becomes its
    // positions by reference; else the shell is dropped (an empty field answers 1).
    int patchCoord(const SnSFNode& coord, const PropertyChangeRules& rules);
    // A Normal's vectors, covering what the shell reads, become its vertex normals (copied,
    // negated when the faces run clockwise) while normals are per vertex; else nothing, or the
    // shell is dropped when the vectors fall short.
    int patchNormals(const SnSFNode& normal, bool perVertex, bool ccw,
                     const PropertyChangeRules& rules);
    // A TextureCoordinate covering what the shell reads fills texture unit 0; an empty field
    // clears it; a node that yields nothing changes nothing; anything else drops the shell.
    int patchTexCoords(const SnSFNode& texCoord, const PropertyChangeRules& rules);

    // Nodes drawn in place of the shell; not a field, never owned or notified.
    SnMFNode partNodes;

private:
    Ref<GShell> shell;
};

template <class Node, std::size_t N>
std::optional<int> SnGeometryNode::patchField(Node& node, const PropertyPatch<Node> (&table)[N],
                                              const SnField* field)
{
    for (const PropertyPatch<Node>& p : table)
        if (field == &(node.*p.field))
            return (node.*p.patch)();
    return std::nullopt;
}

template <class Node, std::size_t N>
int SnGeometryNode::patchChild(Node& node, const PropertyPatch<Node> (&table)[N], SnNode* child)
{
    if (!child)
        return 0;
    for (const PropertyPatch<Node>& p : table)
        if (child == (node.*p.field).getValue())
            return (node.*p.patch)();
    return 0;
}

template <class Node, std::size_t N>
bool SnGeometryNode::adoptChild(Node& node, const PropertyPatch<Node> (&table)[N], SnNode* child)
{
    if (!child)
        return false;
    for (const PropertyPatch<Node>& p : table)
        if (child->IsA(p.kind) || child->IsA(p.otherKind)) {
            (node.*p.field).set(child, true);
            (node.*p.patch)();
            return true;
        }
    return false;
}
