#pragma once
// SnTriangleGeometry: what the six triangle-set nodes share: their property-node fields and
// switches. SnIndexedTriangleGeometry adds the index list of the indexed three. Neither is a node
// type of its own: the type records name SnGeometryNode as the base.

#include <vector>

#include "nodes/shape/SnGeometryNode.h"
#include "nodes/shape/TriangleFaces.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnSFNode.h"

class GReporter;
class SnColor;
class SnFieldRegistration;

class SnTriangleGeometry : public SnGeometryNode {
public:
    // The texts of a class's data warnings.
    struct Messages {
        const char* vertexNormals;   // count present, count required
        const char* faceNormals;     // indexed strips and fans
        const char* texCoords;       // DEF name, count present, count required
        const char* multiTexCoords;  // count present, count required
    };

    // The shell: plain when colours and normals are both per vertex, else indexed with corner
    // tuples. Answers 1 when built, 0 without usable coordinates or face data.
    int BuildShell(GTraversal& t) override;
    using SnGeometryNode::Do;
    // The render road with face culling by solid and ccw.
    int Do(GglRenderTraversal& t) override;
    // A Color, Coordinate, Normal or texture-coordinate node goes into its field (notified, then
    // patched in); metadata to metadata; anything else, ColorRGBA included, is refused with 0.
    int addChild(SnNode* child) override;
    // The shell's box; without one the Coordinate node's.
    bool getBBox(BBox3<float>& box) override;
    int OnFieldChanged(SnField* field) override;
    int OnChildChanged(SnNode* child) override;
    bool isSolid() const override { return solid.getValue(); }
    bool getModeCCW() const override { return ccw.getValue(); }

    SnSFNode color;
    SnSFNode coord;
    SnSFNode normal;
    SnSFNode texCoord;
    SnSFBool ccw {true};
    SnSFBool colorPerVertex {true};
    SnSFBool normalPerVertex {true};

protected:
    // The table of TriangleSet; a strip or fan set passes its count field, entered after solid.
    void registerFields(SnFieldRegistration& r, const char* countName, SnMFInt32* count);

    // What a class adds: whether its face data can make a triangle over n coordinates, the
    // triangles themselves, and its messages.
    virtual bool hasFaceData(int n) const = 0;
    virtual void formTriangles(int n, std::vector<GTriangle>& out, GReporter* reporter) const = 0;
    virtual const Messages& messages() const = 0;
    // Indexed classes: normals per face are given per triangle (strips and fans) and shells
    // without per-vertex normals are shaded per face.
    virtual bool isIndexedClass() const { return false; }
    virtual bool usesFaceNormals() const { return false; }
    // Strip sets test the face list against the vertices for sub-meshes whatever the shell.
    virtual bool sparseTestsAnyShell() const { return false; }
    // Face colours after a change of the Color node with colours per face.
    virtual int applyFaceColours(GShell* shell, SnColor* colours);

private:
    void applyNormals(GShell* shell, SnNode* normals, int n, GReporter* reporter);
    void applyTexCoords(GTraversal& t, GShell* shell, SnNode* source, int n, GReporter* reporter);
    int OnCoordChanged();
    int OnColorChanged();
    int OnNormalChanged();
    int OnTexCoordChanged();

    static const PropertyChangeRules changeRules;
    static const PropertyPatch<SnTriangleGeometry> properties[4];
};

class SnIndexedTriangleGeometry : public SnTriangleGeometry {
public:
    // eventIn handler: sets index.
    void set_index(SnField* value);

    SnSFNode fogCoord;  // kept and written; takes no part in building
    SnMFInt32 index;

protected:
    // The table the three indexed classes share.
    void registerFields(SnFieldRegistration& r);
    bool hasFaceData(int) const override { return index.getNum() >= 3; }
    bool isIndexedClass() const override { return true; }
    // Face i takes the colour that index entry i names (white when it names none).
    int applyFaceColours(GShell* shell, SnColor* colours) override;
};
