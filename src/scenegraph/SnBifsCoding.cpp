#include "scenegraph/SnBifsCoding.h"

#include <cfloat>
#include <cstring>

#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnFieldEntry.h"

namespace {

constexpr int16_t kNone = -1;
constexpr float kLargest = FLT_MAX;
constexpr float kIndexMax = 2147483648.0f;
constexpr float kTurn = 6.28319f;

// The row forms of the coding tables.
struct Row {
    // A field known by its numbers alone.
    static SnBifsField ids(const char* name, int16_t def, int16_t in, int16_t out,
                           int16_t dyn = kNone)
    {
        return {name, def, in, out, dyn, 0, -1, kNone, -FLT_MAX, FLT_MAX};
    }
    // A node field with its node data type.
    static SnBifsField node(const char* name, int16_t def, int16_t in, int16_t out,
                            int16_t nodeType)
    {
        SnBifsField f = ids(name, def, in, out);
        f.nodeType = nodeType;
        return f;
    }
    // A quantised field, animatable when animation is not negative.
    static SnBifsField coded(const char* name, int16_t def, int16_t in, int16_t out, int16_t dyn,
                             int8_t quantisation, int8_t animation, float minimum = -FLT_MAX,
                             float maximum = FLT_MAX)
    {
        SnBifsField f = ids(name, def, in, out, dyn);
        f.quantisation = quantisation;
        f.animation = animation;
        f.minimum = minimum;
        f.maximum = maximum;
        return f;
    }
    // A field with only a DEF number (a plain field of the classic geometry nodes).
    static SnBifsField def(const char* name, int16_t id, int8_t quantisation = 0,
                           float minimum = -FLT_MAX, float maximum = FLT_MAX)
    {
        return coded(name, id, kNone, kNone, kNone, quantisation, -1, minimum, maximum);
    }
    // An eventIn with its IN number.
    static SnBifsField in(const char* name, int16_t id, int16_t nodeType = kNone)
    {
        return node(name, kNone, id, kNone, nodeType);
    }
};

// The colour, coordinate and index fields the indexed face and line sets share.
SnBifsField indexList(const char* name, int16_t def, float minimum)
{
    return Row::def(name, def, 14, minimum, kIndexMax);
}

const std::vector<SnBifsClass>& classes()
{
    using R = Row;
    static const std::vector<SnBifsClass> table = {
        // Shapes and appearance.
        {"SnShape", 80, {R::node("appearance", 0, 0, 0, 2), R::node("geometry", 1, 1, 1, 21)}},
        {"SnAppearance",
         2,
         {R::node("material", 0, 0, 0, 23), R::node("texture", 1, 1, 1, 29),
          R::node("textureTransform", 2, 2, 2, 30)}},
        {"SnMaterial",
         58,
         {R::coded("ambientIntensity", 0, 0, 0, 0, 4, 8, 0, 1),
          R::coded("diffuseColor", 1, 1, 1, 1, 4, 4, 0, 1),
          R::coded("emissiveColor", 2, 2, 2, 2, 4, 4, 0, 1),
          R::coded("shininess", 3, 3, 3, 3, 4, 8, 0, 1),
          R::coded("specularColor", 4, 4, 4, 4, 4, 4, 0, 1),
          R::coded("transparency", 5, 5, 5, 5, 4, 8, 0, 1)}},
        {"SnColor", 17, {R::coded("color", 0, 0, 0, 0, 4, 4, 0, 1)}},
        {"SnCoordinate", 23, {R::coded("point", 0, 0, 0, 0, 1, 1)}},
        {"SnNormal", 62, {R::coded("vector", 0, 0, 0, 0, 9, 9)}},
        {"SnTextureCoordinate", 89, {R::coded("point", 0, 0, 0, 0, 5, 2)}},
        // Geometry.
        {"SnBox", 14, {R::def("size", 0, 11, 0, kLargest)}},
        {"SnCone",
         22,
         {R::def("bottomRadius", 0, 11, 0, kLargest), R::def("height", 1, 11, 0, kLargest),
          R::def("side", 2), R::def("bottom", 3)}},
        {"SnCylinder",
         28,
         {R::def("bottom", 0), R::def("height", 1, 11, 0, kLargest),
          R::def("radius", 2, 11, 0, kLargest), R::def("side", 3), R::def("top", 4)}},
        {"SnSphere", 83, {R::def("radius", 0, 11, 0, kLargest)}},
        {"SnIndexedFaceSet",
         47,
         {R::in("set_colorIndex", 0), R::in("set_coordIndex", 1), R::in("set_normalIndex", 2),
          R::in("set_texCoordIndex", 3), R::node("color", 0, 4, 0, 9),
          R::node("coord", 1, 5, 1, 10), R::node("normal", 2, 6, 2, 25),
          R::node("texCoord", 3, 7, 3, 28), R::def("ccw", 4), indexList("colorIndex", 5, -1),
          R::def("colorPerVertex", 6), R::def("convex", 7), indexList("coordIndex", 8, -1),
          R::def("creaseAngle", 9, 6, 0, 6.2831855f), indexList("normalIndex", 10, -1),
          R::def("normalPerVertex", 11), R::def("solid", 12), indexList("texCoordIndex", 13, -1)}},
        {"SnExtrusion",
         34,
         {R::in("set_crossSection", 0), R::in("set_orientation", 1), R::in("set_scale", 2),
          R::in("set_spine", 3), R::def("beginCap", 0), R::def("ccw", 1), R::def("convex", 2),
          R::def("creaseAngle", 3, 6, 0, kTurn), R::def("crossSection", 4, 2), R::def("endCap", 5),
          R::def("orientation", 6, 10), R::def("scale", 7, 7, 0, kLargest), R::def("solid", 8),
          R::def("spine", 9, 1)}},
        {"SnIndexedLineSet",
         49,
         {R::in("set_colorIndex", 0), R::in("set_coordIndex", 1), R::node("color", 0, 2, 0, 9),
          R::node("coord", 1, 3, 1, 10), indexList("colorIndex", 2, -1),
          R::def("colorPerVertex", 3), indexList("coordIndex", 4, -1)}},
        {"SnPointSet", 70, {R::node("color", 0, 0, 0, 9), R::node("coord", 1, 1, 1, 10)}},
        {"SnWorldInfo", 99, {R::def("info", 0), R::def("title", 1)}},
        // Grouping.
        {"SnGroup",
         45,
         {R::in("addChildren", 0, 1), R::in("removeChildren", 1, 1),
          R::node("children", 0, 2, 0, 1)}},
        {"SnTransform",
         93,
         {R::in("addChildren", 0, 1), R::in("removeChildren", 1, 1),
          R::coded("center", 0, 2, 0, 0, 1, 1), R::node("children", 1, 3, 1, 1),
          R::coded("rotation", 2, 4, 2, 1, 10, 10), R::coded("scale", 3, 5, 3, 2, 7, 11, 0),
          R::coded("scaleOrientation", 4, 6, 4, 3, 10, 10),
          R::coded("translation", 5, 7, 5, 4, 1, 1)}},
        // Layers and the 2D nodes.
        {"SnLayer3D",
         54,
         {R::in("addChildren", 0, 1), R::in("removeChildren", 1, 1),
          R::node("children", 0, 2, 0, 1), R::coded("size", 1, 3, 1, 0, 12, 12),
          R::node("background", 2, 4, 2, 5), R::node("fog", 3, 5, 3, 19),
          R::node("navigationInfo", 4, 6, 4, 24), R::node("viewpoint", 5, 7, 5, 32)}},
        {"SnLayer2D",
         53,
         {R::in("addChildren", 0, 0), R::in("removeChildren", 1, 0),
          R::node("children", 0, 2, 0, 0), R::coded("size", 1, 3, 1, 0, 12, 12),
          R::node("background", 2, 4, 2, 4), R::node("viewport", 3, 5, 3, 34)}},
        {"SnMaterial2D",
         59,
         {R::coded("emissiveColor", 0, 0, 0, 0, 4, 4, 0, 1), R::ids("filled", 1, 1, 1),
          R::node("lineProps", 2, 2, 2, 22), R::coded("transparency", 3, 3, 3, 1, 4, 8, 0, 1)}},
        {"SnMaterialKey",
         110,
         {R::ids("isKeyed", 0, 0, 0), R::ids("isRGB", 1, 1, 1),
          R::coded("keyColor", 2, 2, 2, 0, 4, 4, 0, 1),
          R::coded("lowThreshold", 3, 3, 3, 1, 4, 8, 0, 1),
          R::coded("highThreshold", 4, 4, 4, 2, 4, 8, 0, 1),
          R::coded("transparency", 5, 5, 5, 3, 4, 8, 0, 1)}},
        {"SnCoordinate2D", 24, {R::coded("point", 0, 0, 0, 0, 2, 2)}},
        {"SnIndexedFaceSet2D",
         48,
         {R::in("set_colorIndex", 0), R::in("set_coordIndex", 1), R::in("set_texCoordIndex", 2),
          R::node("color", 0, 3, 0, 9), R::node("coord", 1, 4, 1, 11),
          R::node("texCoord", 2, 5, 2, 28), indexList("colorIndex", 3, 0),
          R::def("colorPerVertex", 4), R::def("convex", 5), indexList("coordIndex", 6, 0),
          indexList("texCoordIndex", 7, 0)}},
        {"SnIndexedLineSet2D",
         50,
         {R::in("set_colorIndex", 0), R::in("set_coordIndex", 1), R::node("color", 0, 2, 0, 9),
          R::node("coord", 1, 3, 1, 11), indexList("colorIndex", 2, 0), R::def("colorPerVertex", 3),
          indexList("coordIndex", 4, 0)}},
        {"SnPointSet2D", 71, {R::node("color", 0, 0, 0, 9), R::node("coord", 1, 1, 1, 11)}},
        {"SnRectangle", 77, {R::coded("size", 0, 0, 0, 0, 12, 2, 0, kLargest)}},
        {"SnCircle", 15, {R::coded("radius", 0, 0, 0, 0, 12, 7, 0, kLargest)}},
        {"SnBitmap", 13, {R::coded("scale", 0, 0, 0, 0, 12, 12, -1, kLargest)}},
        {"SnCurve2D",
         27,
         {R::node("point", 0, 0, 0, 11), R::coded("fineness", 1, 1, 1, 0, 0, 7, 0, 1),
          R::coded("type", 2, 2, 2, kNone, 13, -1, 0, 3)}},
        {"SnTransform2D",
         94,
         {R::in("addChildren", 0), R::in("removeChildren", 1), R::node("children", 0, 2, 0, 0),
          R::coded("center", 1, 3, 1, 0, 2, 2),
          R::coded("rotationAngle", 2, 4, 2, 1, 6, 6, 0, kTurn),
          R::coded("scale", 3, 5, 3, 2, 7, 12, 0, kLargest),
          R::coded("scaleOrientation", 4, 6, 4, 3, 6, 6, 0, kTurn),
          R::coded("translation", 5, 7, 5, 4, 2, 2)}},
        {"SnLayout",
         55,
         {R::in("addChildren", 0), R::in("removeChildren", 1), R::node("children", 0, 2, 0, 0),
          R::ids("wrap", 1, 3, 1), R::coded("size", 2, 4, 2, 0, 12, 12, 0, kLargest),
          R::ids("horizontal", 3, 5, 3), R::ids("justify", 4, 6, 4), R::ids("leftToRight", 5, 7, 5),
          R::ids("topToBottom", 6, 8, 6), R::coded("spacing", 7, 9, 7, 1, 0, 7, 0, kLargest),
          R::ids("smoothScroll", 8, 10, 8), R::ids("loop", 9, 11, 9),
          R::ids("scrollVertical", 10, 12, 10), R::coded("scrollRate", 11, 13, 11, 2, 0, 7)}},
        {"SnForm",
         44,
         {R::in("addChildren", 0), R::in("removeChildren", 1), R::node("children", 0, 2, 0, 0),
          R::coded("size", 1, 3, 1, 0, 12, 12, 0, kLargest),
          R::coded("groups", 2, 4, 2, kNone, 13, -1, -1, 1022), R::ids("constraints", 3, 5, 3),
          R::coded("groupsIndex", 4, 6, 4, kNone, 13, -1, -1, 1022)}},
        // Humanoid animation: coded fields, but no node class code of their own.
        {"SnHumanoid",
         -1,
         {R::in("set_fraction", 0),
          R::in("set_joints", 1, 1),
          R::in("set_skeleton", 2, 1),
          R::in("set_skinCoord", 3, 1),
          R::ids("bboxCenter", 0, kNone, kNone),
          R::ids("bboxSize", 1, kNone, kNone),
          R::coded("center", 2, 4, 0, 0, 1, 1),
          R::node("skeleton", 3, kNone, kNone, 1),
          R::ids("info", 4, 5, 1),
          R::node("joints", 5, kNone, kNone, 1),
          R::ids("name", 6, 6, 2),
          R::coded("rotation", 7, 7, 3, 1, 10, 10),
          R::coded("scale", 8, 8, 4, 2, 7, 11, 0),
          R::ids("scaleOrientation", 9, 9, 5),
          R::node("segments", 10, 10, 6, 1),
          R::node("sites", 11, 11, 7, 1),
          R::node("skin", 13, 13, 9, 1),
          R::node("skinCoord", 14, 14, 10, 10),
          R::node("skinNormal", 15, 15, 11, 25),
          R::coded("translation", 16, 16, 12, 3, 1, 1),
          R::ids("version", 17, 17, 13),
          R::node("viewpoints", 18, 18, 14, 1)}},
        {"SnJoint",
         -1,
         {R::coded("center", 0, 0, 0, 0, 1, 1), R::node("children", 1, 1, 1, 1),
          R::ids("llimit", 2, 2, 2), R::coded("limitOrientation", 3, 3, 3, kNone, 10, -1),
          R::ids("name", 4, 4, 4), R::coded("rotation", 5, 5, 5, 1, 10, 10),
          R::coded("scale", 6, 6, 6, 2, 7, 11, 0), R::coded("scaleOrientation", 7, 7, 7, 3, 10, 10),
          R::ids("skinCoordIndex", 8, 8, 8), R::ids("skinCoordWeight", 9, 9, 9),
          R::ids("stiffness", 10, 10, 10), R::coded("translation", 11, 11, 11, 4, 1, 1),
          R::ids("ulimit", 12, 12, 12), R::in("addChildren", 13, 1),
          R::in("removeChildren", 14, 1)}},
        {"SnSegment",
         -1,
         {R::ids("bboxCenter", 0, kNone, kNone), R::ids("bboxSize", 1, kNone, kNone),
          R::ids("centerOfMass", 2, 0, 0), R::node("children", 3, 1, 1, 1),
          R::node("coord", 4, 2, 2, 10), R::node("displacers", 5, 3, 3, 1), R::ids("mass", 6, 4, 4),
          R::ids("momentsOfInertia", 7, 5, 5), R::ids("name", 8, 6, 6), R::in("addChildren", 7, 1),
          R::in("removeChildren", 8, 1)}},
        {"SnSite",
         -1,
         {R::ids("center", 0, 0, 0), R::node("children", 1, 1, 1, 1), R::ids("name", 2, 2, 2),
          R::ids("rotation", 3, 3, 3), R::ids("scale", 4, 4, 4),
          R::ids("scaleOrientation", 5, 5, 5), R::ids("translation", 6, 6, 6),
          R::in("addChildren", 7, 1), R::in("removeChildren", 8, 1)}},
        {"SnDisplacer",
         -1,
         {R::ids("coordIndex", 0, 0, 0), R::ids("displacements", 1, 1, 1),
          R::ids("name", 2, 2, 2)}},
    };
    return table;
}

}  // namespace

const SnBifsClass* FindBifsClass(const char* typeName)
{
    if (!typeName)
        return nullptr;
    for (const SnBifsClass& c : classes())
        if (std::strcmp(c.typeName, typeName) == 0)
            return &c;
    return nullptr;
}

bool ApplyBifsCoding(SnFieldData& table, const char* typeName)
{
    const SnBifsClass* c = FindBifsClass(typeName);
    if (!c)
        return false;
    int counts[4] = {0, 0, 0, 0};
    int coded = 0;  // entries up to the last coded one count as the class's coded fields
    for (const SnBifsField& f : c->fields) {
        const int index = table.getFieldIndex(f.name);
        SnFieldEntry* e = table.getEntry(index);
        if (!e)
            continue;
        e->defId = f.defId;
        e->inId = f.inId;
        e->outId = f.outId;
        e->dynId = f.dynId;
        e->bifsByte1 = f.quantisation;
        e->bifsByte3 = f.animation;
        e->bifsCoding = f.nodeType;
        e->minimum = f.minimum;
        e->maximum = f.maximum;
        const int16_t ids[4] = {f.defId, f.inId, f.outId, f.dynId};
        for (int i = 0; i < 4; i++)
            if (ids[i] + 1 > counts[i])
                counts[i] = ids[i] + 1;
        if (index + 1 > coded)
            coded = index + 1;
    }
    table.setBifsCounts(counts[0], counts[1], counts[2], counts[3], c->nodeCode);
    table.bounds.counts[BifsBounds::all] = (int16_t)coded;
    table.bounds.CalculateBounds();
    return true;
}
