/*
 * Gives the fields of node classes the numbers and value coding that BIFS, the binary scene format
 * of MPEG-4, uses for them. A constant table holds a node code and a list of field rows per class,
 * made by small row builders. Some classes spell out their DEF, IN, OUT and DYN numbers; the
 * others have them counted from the kinds of their fields. ApplyBifsCoding looks the class up by
 * type name, matches its rows by name against an SnFieldData table that must already hold the
 * fields, fills in the entries found, and stores the class totals last.
 */
#include "scenegraph/SnBifsCoding.h"

#include <cfloat>
#include <cstring>
#include <iterator>
#include <utility>

#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnFieldType.h"

namespace {

// Marks a number or node type that a field does not have. ApplyBifsCoding relies on it being -1:
// adding one gives 0, which never raises a count.
constexpr int16_t kNone = -1;
// Equal to the default maximum of the row builders, so a row that passes it, such as the size of
// SnBox, is limited only from below.
constexpr float kLargest = FLT_MAX;
// This is 2^31, which a float holds exactly. The largest 32-bit signed integer, 2^31 - 1, has no
// float of its own and would round to this same value.
constexpr float kIndexMax = 2147483648.0f;
// A full turn in radians, rounded to six digits. The creaseAngle of SnIndexedFaceSet uses
// 6.2831855f instead, which is a different float, so replacing one by the other changes the
// maximum stored in the field entry.
constexpr float kTurn = 6.28319f;

// The row forms of the coding tables.
struct Row {
    // A field known by its numbers alone.
    static SnBifsField ids(const char* name, int16_t def, int16_t in, int16_t out,
                           int16_t dyn = kNone)
    {
        // The base that the other row forms start from: no quantisation, no animation, no node
        // type and the whole float range. The values are positional, so their order must follow
        // the member order of SnBifsField.
        return {name, def, in, out, dyn, 0, -1, kNone, -FLT_MAX, FLT_MAX};
    }
    // A node field with its node data type.
    static SnBifsField node(const char* name, int16_t def, int16_t in, int16_t out,
                            int16_t nodeType)
    {
        // Only the node type is added to the plain row, so a node field keeps quantisation 0 and
        // animation -1.
        SnBifsField f = ids(name, def, in, out);
        f.nodeType = nodeType;
        return f;
    }
    // A quantised field, animatable when animation is not negative.
    static SnBifsField coded(const char* name, int16_t def, int16_t in, int16_t out, int16_t dyn,
                             int8_t quantisation, int8_t animation, float minimum = -FLT_MAX,
                             float maximum = FLT_MAX)
    {
        // The DYN number and the animation category are separate arguments, and nothing here
        // checks one against the other. A row that is not animatable has to pass both as absent,
        // as the type field of SnCurve2D does with kNone and -1.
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
        // The field gets no IN, OUT or DYN number and is never animatable; it may still carry a
        // quantisation category and bounds, as the height of SnCone does.
        return coded(name, id, kNone, kNone, kNone, quantisation, -1, minimum, maximum);
    }
    // An eventIn with its IN number.
    static SnBifsField in(const char* name, int16_t id, int16_t nodeType = kNone)
    {
        // The mirror case of def: only the IN number is set. The IN numbers are a sequence of
        // their own, so in SnIndexedFaceSet the event set_colorIndex and the field color, with IN
        // 4, do not clash although color has DEF 0.
        return node(name, kNone, id, kNone, nodeType);
    }
};

// The colour, coordinate and index fields the indexed face and line sets share.
SnBifsField indexList(const char* name, int16_t def, float minimum)
{
    // The lists share category 14 and the upper bound; only the lower bound varies. The 3D sets
    // pass -1 and the 2D sets pass 0.
    return Row::def(name, def, 14, minimum, kIndexMax);
}

// The row forms of the classes numbered by access kind: only categories, bounds and node types.
struct Kind {
    // The numbers stay kNone in the table itself. They are filled in on a copy by numberByKind
    // once the kind of the field is known, so a row of this form says nothing about its numbers
    // when read directly.
    static SnBifsField f(const char* name) { return Row::ids(name, kNone, kNone, kNone); }
    static SnBifsField node(const char* name, int16_t nodeType)
    {
        return Row::node(name, kNone, kNone, kNone, nodeType);
    }
    // Quantised; animatable (and so given a DYN number) when animation is not negative.
    static SnBifsField q(const char* name, int8_t quantisation, int8_t animation = -1,
                         float minimum = -FLT_MAX, float maximum = FLT_MAX)
    {
        // The animation argument does double duty here: besides being stored, it decides whether
        // numberByKind hands out a DYN number. Changing it from -1 to a category therefore also
        // moves the DYN numbers of the animatable rows after it.
        return Row::coded(name, kNone, kNone, kNone, kNone, quantisation, animation, minimum,
                          maximum);
    }
};

constexpr float kPi = 3.1415927f;
// Rounded up slightly from a quarter turn, so an angle of exactly half pi stays within the bound.
constexpr float kHalfPi = 1.5708f;
// Used by the rows built through childrenRows and by several grouping classes. Other rows, such as
// those of SnGroup and SnTransform, write the number 1 directly and would not follow a change made
// here.
constexpr int16_t k3DNode = 1;  // node data type of the 3D children and proxies

// Builds a class whose rows carry no numbers. The order of the rows is then part of the data: each
// row takes the next free number of its access kind, so inserting, removing or moving one
// renumbers those after it.
SnBifsClass byKind(const char* typeName, int nodeCode, std::vector<SnBifsField> fields)
{
    SnBifsClass c {typeName, nodeCode, std::move(fields)};
    // Without this flag ApplyBifsCoding would take the rows as they stand and write kNone over the
    // numbers of every field in the class.
    c.numberedByKind = true;
    return c;
}

// The interpolators: one layout, the key value's category and bounds per class.
SnBifsClass interpolator(const char* typeName, int nodeCode, int8_t quantisation,
                         float minimum = -FLT_MAX, float maximum = FLT_MAX)
{
    using K = Kind;
    // The key always has category 8 and the range 0 to 1; only keyValue takes the parameters.
    // SnColorInterpolator passes category 4 with 0 to 1, while SnPositionInterpolator passes
    // category 1 and keeps the open range.
    return byKind(typeName, nodeCode,
                  {K::f("set_fraction"), K::q("key", 8, -1, 0, 1),
                   K::q("keyValue", quantisation, -1, minimum, maximum), K::f("value")});
}

// The node type goes to both keyValue and value, since both hold the sequenced item. Only
// SnNodeSequencer passes one; the boolean and integer sequencers leave it at kNone.
SnBifsClass sequencer(const char* typeName, int nodeCode, int16_t nodeType = kNone)
{
    using K = Kind;
    // Three events stand before key. When the class declares them as eventIns they take IN 0 to 2
    // and an exposed key gets DEF 0, IN 3 and OUT 0, the numbers written out for SnSequencerNode.
    // Moving key would break that match.
    return byKind(typeName, nodeCode,
                  {K::f("next"), K::f("previous"), K::f("set_fraction"), K::q("key", 8, -1, 0, 1),
                   K::node("keyValue", nodeType), K::node("value", nodeType)});
}

// The triangle sets: their shared fields around the strip or fan counts.
SnBifsClass triangleSet(const char* typeName, int nodeCode, const char* counts)
{
    using K = Kind;
    // These eight rows come first in all three triangle sets, so a field gets the same number in
    // each of them as long as its kind is the same.
    std::vector<SnBifsField> fields = {
        K::node("color", 9),     K::node("coord", 10), K::node("normal", 25),
        K::node("texCoord", 28), K::f("ccw"),          K::f("colorPerVertex"),
        K::f("normalPerVertex"), K::f("solid")};
    SnBifsClass c = byKind(typeName, nodeCode, std::move(fields));
    // The count list goes behind the shared rows, where it cannot shift their numbers. With no
    // count list there is no such row, and the totals are preset instead; ApplyBifsCoding uses a
    // preset only to raise a total, so the rows themselves are numbered as usual.
    if (counts)
        c.fields.push_back(K::q(counts, 14, -1, -1, kIndexMax));
    else  // the plain set keeps the counts of the strip and fan sets
        c.presetCounts[0] = 9, c.presetCounts[1] = 5, c.presetCounts[2] = 5;
    return c;
}

// The three indexed sets differ only in type name and node code. The fogCoord and metadata rows
// have an effect only where the class has fields of these names, because ApplyBifsCoding passes
// over a row without an entry.
SnBifsClass indexedTriangleSet(const char* typeName, int nodeCode)
{
    using K = Kind;
    return byKind(typeName, nodeCode,
                  {K::f("set_index"), K::node("color", 9), K::node("coord", 10),
                   K::node("normal", 25), K::node("texCoord", 28), K::node("fogCoord", 38),
                   K::node("metadata", 38), K::f("ccw"), K::f("colorPerVertex"),
                   K::q("index", 14, -1, -1, kIndexMax), K::f("normalPerVertex"), K::f("solid")});
}

// The plane sensors differ in the category of their offset.
SnBifsClass planeSensor(const char* typeName, int nodeCode, int8_t offsetQuantisation)
{
    using K = Kind;
    // maxPosition and minPosition have category 2 in both sensors. Only offset changes: 1 for
    // SnPlaneSensor and 12 for SnPlaneSensor2D.
    return byKind(typeName, nodeCode,
                  {K::f("autoOffset"), K::f("enabled"), K::q("maxPosition", 2),
                   K::q("minPosition", 2), K::q("offset", offsetQuantisation), K::f("isActive"),
                   K::f("trackPoint"), K::f("translation")});
}

// The fields of Sound, which Sound2 continues.
std::vector<SnBifsField> soundFields()
{
    using K = Kind;
    // SnSound uses this list as it is and SnSound2 appends to it, so a row added here lands in the
    // middle of the SnSound2 list and moves the numbers of the rows that follow there. All but
    // direction, priority, source and spatialize are animatable.
    return {K::q("direction", 9),       K::q("intensity", 4, 7, 0, 1), K::q("location", 1, 1),
            K::q("maxBack", 11, 7, 0),  K::q("maxFront", 11, 7, 0),    K::q("minBack", 11, 7, 0),
            K::q("minFront", 11, 7, 0), K::q("priority", 4, -1, 0, 1), K::node("source", 3),
            K::f("spatialize")};
}

SnBifsClass sound2()
{
    using K = Kind;
    std::vector<SnBifsField> fields = soundFields();
    const SnBifsField more[] = {K::f("updateVelocity"),
                                K::f("velocity"),
                                K::q("insideConeAngle", 11, 7, 0),
                                K::q("outsideConeAngle", 11, 7, 0),
                                K::f("outsideVolume"),
                                K::node("parameter", 1),
                                K::f("muteAtMaxDistance"),
                                K::f("distanceModel"),
                                K::node("soundFx", 1)};
    // Appending keeps the ten shared rows in front, so they are numbered as in SnSound wherever
    // the field kinds agree. Putting any of these rows earlier would shift the shared ones.
    fields.insert(fields.end(), std::begin(more), std::end(more));
    return byKind("SnSound2", 329, std::move(fields));
}

// The lights' shared rows.
SnBifsField ambientIntensity()
{
    // The light rows are shared one by one and not as a list, because the lights place them
    // differently among their own rows. A change to a category or bound here reaches each light
    // that uses the row, while the order, and with it the numbering, is set in the table.
    return Kind::q("ambientIntensity", 4, 8, 0, 1);
}
SnBifsField lightColor()
{
    return Kind::q("color", 4, 4, 0, 1);
}
SnBifsField lightIntensity()
{
    return Kind::q("intensity", 4, 8, 0, 1);
}
SnBifsField attenuation()
{
    // Limited only from below, unlike the intensities and the colour, which are held to 0 to 1.
    // SnPointLight and SnSpotLight use this row; SnDirectionalLight has neither attenuation nor
    // radius.
    return Kind::q("attenuation", 11, 1, 0);
}
SnBifsField lightRadius()
{
    return Kind::q("radius", 11, 7, 0);
}

// The grouping nodes' children events and field.
std::vector<SnBifsField> childrenRows(std::vector<SnBifsField> after = {})
{
    using K = Kind;
    // The two events come before the field, so as eventIns they take IN 0 and 1 and an exposed
    // children field takes IN 2, as in the written-out rows of SnGroup. SnTemporalGroup and
    // SnCompositeTexture2D list their own rows, the first because priority stands before children,
    // the second because its node type is 0.
    std::vector<SnBifsField> rows = {K::node("addChildren", k3DNode),
                                     K::node("removeChildren", k3DNode),
                                     K::node("children", k3DNode)};
    rows.insert(rows.end(), after.begin(), after.end());
    return rows;
}

// Rows of the humanoid nodes, which number their fields with gaps and keep no node code.
SnBifsField hanim(const char* name, int16_t def, int16_t in, int16_t out, int16_t dyn = kNone,
                  int16_t nodeType = kNone)
{
    // Starts from the plain row, so animation stays -1 even if a DYN number is passed. Animatable
    // humanoid fields go through hanimCoded instead.
    SnBifsField f = Row::ids(name, def, in, out, dyn);
    f.nodeType = nodeType;
    return f;
}
SnBifsField hanimCoded(const char* name, int16_t def, int16_t in, int16_t out, int16_t dyn,
                       int8_t quantisation, int8_t animation, float minimum = -FLT_MAX)
{
    // Takes no maximum, so these fields are open upwards; a lower bound is passed only for the
    // scale rows, as 0.
    return Row::coded(name, def, in, out, dyn, quantisation, animation, minimum);
}

// The one table behind the lookups. It is built on the first call and kept until the program ends,
// so pointers and references into it stay valid and callers must not free them. Building it on
// first use also makes it available to code that runs during the initialisation of other static
// objects.
const std::vector<SnBifsClass>& classes()
{
    using R = Row;
    using K = Kind;
    // Classes in plain braces carry final numbers, and the order of their rows has no effect.
    // Classes made by byKind or its wrappers depend on row order. A number may be skipped in the
    // written-out rows: SnHumanoid has no DEF 12, and its numbers must not be closed up. Type
    // names are compared as whole strings, so each needs the Sn prefix and must appear once,
    // because the search stops at the first match. A field name that the class does not have is
    // passed over without a message.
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

        // The classes below are numbered by access kind.
        // More shapes and geometry.
        byKind("SnImageTexture", 46, {K::f("url"), K::f("repeatS"), K::f("repeatT")}),
        byKind("SnPixelTexture", 66, {K::f("image"), K::f("repeatS"), K::f("repeatT")}),
        byKind("SnTextureTransform", 90,
               {K::q("center", 2, 2), K::q("rotation", 6, 6, 0, kTurn), K::q("scale", 7, 12),
                K::q("translation", 2, 2)}),
        byKind("SnElevationGrid", 32,
               {K::f("set_height"), K::node("color", 9), K::node("normal", 25),
                K::node("texCoord", 28), K::q("height", 11, 7), K::f("ccw"), K::f("colorPerVertex"),
                K::q("creaseAngle", 6, -1, 0, kTurn), K::f("normalPerVertex"), K::f("solid"),
                K::q("xDimension", 11, -1, 0, kIndexMax), K::q("xSpacing", 11, -1, 0),
                K::q("zDimension", 11, -1, 0, kIndexMax), K::q("zSpacing", 11, -1, 0)}),
        triangleSet("SnTriangleSet", 325, nullptr),
        triangleSet("SnTriangleStripSet", 323, "stripCount"),
        triangleSet("SnTriangleFanSet", 324, "fanCount"),
        indexedTriangleSet("SnIndexedTriangleSet", 327),
        indexedTriangleSet("SnIndexedTriangleStripSet", 328),
        indexedTriangleSet("SnIndexedTriangleFanSet", 326),
        byKind("SnFontStyle", 43,
               {K::f("family"), K::f("horizontal"), K::f("justify"), K::f("language"),
                K::f("leftToRight"), K::q("size", 11, -1, 0), K::q("spacing", 11, -1, 0),
                K::f("style"), K::f("topToBottom")}),
        byKind("SnText", 88,
               {K::f("string"), K::q("length", 11, 7, 0), K::node("fontStyle", 20),
                K::q("maxExtent", 11, 7, 0)}),
        byKind("SnDirectionalLight", 30,
               {ambientIntensity(), lightColor(), K::q("direction", 9, 9), lightIntensity(),
                K::f("on")}),
        byKind("SnPointLight", 69,
               {ambientIntensity(), attenuation(), lightColor(), lightIntensity(),
                K::q("location", 1, 1), K::f("on"), lightRadius()}),
        byKind("SnSpotLight", 85,
               {ambientIntensity(), attenuation(), K::q("beamWidth", 6, 8, 0, kHalfPi),
                lightColor(), K::q("cutOffAngle", 6, 8, 0, kHalfPi), K::q("direction", 9, 9),
                lightIntensity(), K::q("location", 1, 1), K::f("on"), lightRadius()}),
        // More grouping.
        byKind("SnAnchor", 0, childrenRows({K::f("description"), K::f("parameter"), K::f("url")})),
        byKind("SnBillboard", 12, childrenRows({K::q("axisOfRotation", 9)})),
        byKind("SnCollision", 16,
               childrenRows({K::f("collide"), K::node("proxy", k3DNode), K::f("collideTime")})),
        byKind("SnOrderedGroup", 64, childrenRows({K::q("order", 3, -1, 0)})),
        byKind("SnSwitch", 86, {K::node("choice", k3DNode), K::f("whichChoice")}),
        byKind("SnLOD", 52,
               {K::node("level", k3DNode), K::q("center", 1), K::q("range", 11, -1, 0)}),
        byKind("SnTemporalTransform", 112,
               childrenRows({K::f("url"), K::f("startTime"), K::f("optimalDuration"),
                             K::f("active"), K::q("speed", 0, 7), K::q("scalability", 0, 12, -1),
                             K::q("stretchMode", 0, -1, 0, 2), K::q("shrinkMode", 0, -1, 0, 1),
                             K::f("maxDelay"), K::f("actualDuration")})),
        byKind("SnTemporalGroup", 113,
               {K::node("addChildren", k3DNode), K::node("removeChildren", k3DNode),
                K::q("priority", 0, -1, 0), K::node("children", k3DNode), K::f("costart"),
                K::f("coend"), K::f("meet"), K::f("isActive"), K::f("activeChild")}),
        byKind("SnCompositeTexture2D", 19,
               {K::node("addChildren", 0), K::node("removeChildren", 0), K::node("children", 0),
                K::q("pixelWidth", 13, -1, 0, 65535), K::q("pixelHeight", 13, -1, 0, 65535),
                K::node("background", 4), K::node("viewport", 34)}),
        byKind("SnCompositeTexture3D", 20,
               childrenRows({K::q("pixelWidth", 13, -1, 0, 65535),
                             K::q("pixelHeight", 13, -1, 0, 65535), K::node("background", 5),
                             K::node("fog", 19), K::node("navigationInfo", 24),
                             K::node("viewpoint", 32)})),
        // Bindable nodes.
        byKind("SnViewpoint", 96,
               {K::f("set_bind"), K::q("fieldOfView", 6, 8, 0, kPi), K::f("jump"),
                K::q("orientation", 10, 10), K::q("position", 1, 1), K::f("description"),
                K::f("bindTime"), K::f("isBound")}),
        byKind("SnNavigationInfo", 61,
               {K::f("set_bind"), K::q("avatarSize", 11, -1, 0), K::f("headlight"),
                K::q("speed", 0, -1, 0), K::f("type"), K::q("visibilityLimit", 11, -1, 0),
                K::f("isBound")}),
        byKind("SnBackground", 10,
               {K::f("set_bind"), K::q("groundAngle", 6, 8, 0, kHalfPi),
                K::q("groundColor", 4, 4, 0, 1), K::f("backUrl"), K::f("bottomUrl"),
                K::f("frontUrl"), K::f("leftUrl"), K::f("rightUrl"), K::f("topUrl"),
                K::q("skyAngle", 6, 8, 0, kPi), K::q("skyColor", 4, 4, 0, 1), K::f("isBound")}),
        byKind("SnBackground2D", 11,
               {K::f("set_bind"), K::q("backColor", 4, 4, 0, 1), K::f("url"), K::f("isBound")}),
        byKind("SnFog", 42,
               {K::q("color", 4, 4, 0, 1), K::f("fogType"), K::q("visibilityRange", 11, 7, 0),
                K::f("set_bind"), K::f("isBound")}),
        // Sensors.
        byKind("SnTimeSensor", 91,
               {K::q("cycleInterval", 0, -1, 0), K::f("enabled"), K::f("loop"), K::f("startTime"),
                K::f("stopTime"), K::f("cycleTime"), K::f("fraction"), K::f("isActive"),
                K::f("time")}),
        byKind("SnTouchSensor", 92,
               {K::f("enabled"), K::f("hitNormal"), K::f("hitPoint"), K::f("hitTexCoord"),
                K::f("isActive"), K::f("isOver"), K::f("touchTime")}),
        planeSensor("SnPlaneSensor", 67, 1),
        planeSensor("SnPlaneSensor2D", 68, 12),
        byKind("SnSphereSensor", 84,
               {K::f("autoOffset"), K::f("enabled"), K::f("offset"), K::f("isActive"),
                K::f("rotation"), K::f("trackPoint")}),
        byKind("SnCylinderSensor", 29,
               {K::f("autoOffset"), K::q("diskAngle", 6, -1, 0, kTurn), K::f("enabled"),
                K::q("maxAngle", 6, -1, 0, kTurn), K::q("minAngle", 6, -1, 0, kTurn),
                K::q("offset", 6, -1, 0, kTurn), K::f("isActive"), K::f("rotation"),
                K::f("trackPoint")}),
        byKind("SnDiscSensor", 31,
               {K::f("autoOffset"), K::f("enabled"), K::q("maxAngle", 6, -1, -kTurn, kTurn),
                K::q("minAngle", 6, -1, -kTurn, kTurn), K::q("offset", 6, -1, 0, kTurn),
                K::f("isActive"), K::f("rotation"), K::f("trackPoint")}),
        byKind("SnProximitySensor", 75,
               {K::q("center", 1), K::q("size", 11, -1, 0), K::f("enabled"), K::f("isActive"),
                K::f("position"), K::f("orientation"), K::f("enterTime"), K::f("exitTime")}),
        byKind("SnProximitySensor2D", 74,
               {K::q("center", 2), K::q("size", 12, -1, 0), K::f("enabled"), K::f("isActive"),
                K::f("position"), K::f("orientation"), K::f("enterTime"), K::f("exitTime")}),
        byKind("SnVisibilitySensor", 97,
               {K::q("center", 1), K::f("enabled"), K::q("size", 11, -1, 0), K::f("enterTime"),
                K::f("exitTime"), K::f("isActive")}),
        // Animation.
        interpolator("SnScalarInterpolator", 78, 0),
        interpolator("SnColorInterpolator", 18, 4, 0, 1),
        interpolator("SnPositionInterpolator", 72, 1),
        interpolator("SnPositionInterpolator2D", 73, 2),
        interpolator("SnOrientationInterpolator", 65, 10),
        interpolator("SnCoordinateInterpolator", 25, 1),
        interpolator("SnCoordinateInterpolator2D", 26, 2),
        interpolator("SnNormalInterpolator", 63, 9),
        byKind("SnBooleanFilter", 301,
               {K::f("set_boolean"), K::f("inputTrue"), K::f("inputFalse"), K::f("inputNegate")}),
        byKind("SnBooleanToggle", 302, {K::f("set_boolean"), K::f("toggle")}),
        byKind("SnBooleanTrigger", 303, {K::f("set_triggerTime"), K::f("triggerTrue")}),
        byKind("SnIntegerTrigger", 304,
               {K::f("set_boolean"), K::f("integerKey"), K::f("triggerValue")}),
        byKind("SnTimeTrigger", 305, {K::f("set_boolean"), K::f("triggerTime")}),
        // The sequencers' abstract base keeps a table of its own: key alone, numbered as in the
        // concrete classes, and no node code.
        {"SnSequencerNode", -1, {R::coded("key", 0, 3, 0, kNone, 8, -1, 0, 1)}},
        sequencer("SnBooleanSequencer", 307),
        sequencer("SnIntegerSequencer", 308),
        sequencer("SnNodeSequencer", 309, 37),
        // Media.
        byKind("SnAudioClip", 4,
               {K::f("description"), K::f("loop"), K::q("pitch", 0, 7, 0), K::f("startTime"),
                K::f("stopTime"), K::f("url"), K::f("duration"), K::f("isActive")}),
        byKind("SnSound", 81, soundFields()),
        sound2(),
        byKind("SnMovieTexture", 60,
               {K::f("loop"), K::q("speed", 0, 7), K::f("startTime"), K::f("stopTime"), K::f("url"),
                K::f("repeatS"), K::f("repeatT"), K::f("duration"), K::f("isActive")}),

        // The humanoid nodes, with their numbers as given.
        {"SnHumanoid",
         -1,
         {hanim("set_fraction", kNone, 0, kNone),
          hanim("set_joints", kNone, 1, kNone, kNone, 1),
          hanim("set_skeleton", kNone, 2, kNone, kNone, 1),
          hanim("set_skinCoord", kNone, 3, kNone, kNone, 1),
          hanim("bboxCenter", 0, kNone, kNone),
          hanim("bboxSize", 1, kNone, kNone),
          hanimCoded("center", 2, 4, 0, 0, 1, 1),
          hanim("skeleton", 3, kNone, kNone, kNone, 1),
          hanim("info", 4, 5, 1),
          hanim("joints", 5, kNone, kNone, kNone, 1),
          hanim("name", 6, 6, 2),
          hanimCoded("rotation", 7, 7, 3, 1, 10, 10),
          hanimCoded("scale", 8, 8, 4, 2, 7, 11, 0),
          hanim("scaleOrientation", 9, 9, 5),
          hanim("segments", 10, 10, 6, kNone, 1),
          hanim("sites", 11, 11, 7, kNone, 1),
          hanim("skin", 13, 13, 9, kNone, 1),
          hanim("skinCoord", 14, 14, 10, kNone, 10),
          hanim("set_skinNormal", kNone, kNone, kNone, kNone, 25),
          hanim("skinNormal", 15, 15, 11, kNone, 25),
          hanimCoded("translation", 16, 16, 12, 3, 1, 1),
          hanim("version", 17, 17, 13),
          hanim("viewpoints", 18, 18, 14, kNone, 1)}},
        {"SnJoint",
         -1,
         {hanimCoded("center", 0, 0, 0, 0, 1, 1), hanim("children", 1, 1, 1, kNone, 1),
          hanim("llimit", 2, 2, 2), hanimCoded("limitOrientation", 3, 3, 3, kNone, 10, -1),
          hanim("name", 4, 4, 4), hanimCoded("rotation", 5, 5, 5, 1, 10, 10),
          hanimCoded("scale", 6, 6, 6, 2, 7, 11, 0),
          hanimCoded("scaleOrientation", 7, 7, 7, 3, 10, 10), hanim("skinCoordIndex", 8, 8, 8),
          hanim("skinCoordWeight", 9, 9, 9), hanim("stiffness", 10, 10, 10),
          hanimCoded("translation", 11, 11, 11, 4, 1, 1), hanim("ulimit", 12, 12, 12),
          hanim("addChildren", kNone, 13, kNone, kNone, 1),
          hanim("removeChildren", kNone, 14, kNone, kNone, 1)}},
        {"SnSegment",
         -1,
         {hanim("bboxCenter", 0, kNone, kNone), hanim("bboxSize", 1, kNone, kNone),
          hanim("centerOfMass", 2, 0, 0), hanim("children", 3, 1, 1, kNone, 1),
          hanim("coord", 4, 2, 2, kNone, 10), hanim("displacers", 5, 3, 3, kNone, 1),
          hanim("mass", 6, 4, 4), hanim("momentsOfInertia", 7, 5, 5), hanim("name", 8, 6, 6),
          hanim("addChildren", kNone, 7, kNone, kNone, 1),
          hanim("removeChildren", kNone, 8, kNone, kNone, 1)}},
        {"SnSite",
         -1,
         {hanim("center", 0, 0, 0), hanim("children", 1, 1, 1, kNone, 1), hanim("name", 2, 2, 2),
          hanim("rotation", 3, 3, 3), hanim("scale", 4, 4, 4), hanim("scaleOrientation", 5, 5, 5),
          hanim("translation", 6, 6, 6), hanim("addChildren", kNone, 7, kNone, kNone, 1),
          hanim("removeChildren", kNone, 8, kNone, kNone, 1)}},
        {"SnDisplacer",
         -1,
         {hanim("coordIndex", 0, 0, 0), hanim("displacements", 1, 1, 1), hanim("name", 2, 2, 2)}},
    };
    return table;
}

// The row with the next numbers its access kind takes; counts holds the numbers given so far.
SnBifsField numberByKind(const SnBifsField& row, SnFieldType kind, const int counts[4])
{
    // Works on a copy because the table is shared and constant. Category, bounds and node type
    // pass through unchanged; only the four numbers are replaced.
    SnBifsField f = row;
    // An exposed field takes a DEF, an IN and an OUT number at once. With counts of 2, 3, 1 and 0
    // it gets DEF 2, IN 3 and OUT 1, while a plain field would get DEF 2 alone and an eventOut OUT
    // 1 alone.
    const bool def = kind == SnFieldKindField || kind == SnFieldKindExposedField;
    // An eventIn with a handler is numbered in the same sequence as a plain eventIn.
    const bool in = kind == SnFieldKindExposedField || kind == SnFieldKindEventIn ||
        kind == SnFieldKindEventInHandler;
    const bool out = kind == SnFieldKindExposedField || kind == SnFieldKindEventOut;
    f.defId = def ? (int16_t)counts[0] : kNone;
    f.inId = in ? (int16_t)counts[1] : kNone;
    f.outId = out ? (int16_t)counts[2] : kNone;
    // DYN depends on the row and not on the kind of the field. In SnSpotLight the animatable rows
    // run from ambientIntensity with 0 to radius with 8, provided all are present; the on row lies
    // between location and radius but takes no number.
    f.dynId = row.animation >= 0 ? (int16_t)counts[3] : kNone;
    return f;
}

}  // namespace

// Gives access to the raw table. For classes with numberedByKind set, the rows returned here still
// hold kNone; their final numbers exist only in the field entries that ApplyBifsCoding has filled.
const std::vector<SnBifsClass>& BifsClasses()
{
    return classes();
}

// Searches from the front, comparing case and prefix exactly, and returns null for a null or
// unknown name. The result points into the static table and belongs to it.
const SnBifsClass* FindBifsClass(const char* typeName)
{
    if (!typeName)
        return nullptr;
    for (const SnBifsClass& c : classes())
        if (std::strcmp(c.typeName, typeName) == 0)
            return &c;
    return nullptr;
}

// Returns false and leaves the table untouched when the class has no coding. True means only that
// the class was found, even if none of its rows matched a field. Fields added to the table
// afterwards get no numbers from this call.
bool ApplyBifsCoding(SnFieldData& table, const char* typeName)
{
    const SnBifsClass* c = FindBifsClass(typeName);
    if (!c)
        return false;
    // The next free DEF, IN, OUT and DYN number, in that order. They serve both as input to
    // numberByKind and as the totals stored at the end.
    int counts[4] = {0, 0, 0, 0};
    int coded = 0;  // entries up to the last coded one count as the class's coded fields
    for (const SnBifsField& row : c->fields) {
        const int index = table.getFieldIndex(row.name);
        SnFieldEntry* e = table.getEntry(index);
        // A skipped row uses up no number, so in a class numbered by kind the rows after it move
        // up by one. Leaving a field out of the table thus changes the numbers of later fields,
        // whereas written-out numbers keep their gaps.
        if (!e)
            continue;
        // The kind is read from the entry, so it must be set before this runs. Written-out rows
        // ignore it.
        const SnBifsField f = c->numberedByKind ? numberByKind(row, e->kind, counts) : row;
        e->defId = f.defId;
        e->inId = f.inId;
        e->outId = f.outId;
        e->dynId = f.dynId;
        // The entry stores quantisation in bifsByte1, animation in bifsByte3 and the node type in
        // bifsCoding.
        e->bifsByte1 = f.quantisation;
        e->bifsByte3 = f.animation;
        e->bifsCoding = f.nodeType;
        e->minimum = f.minimum;
        e->maximum = f.maximum;
        const int16_t ids[4] = {f.defId, f.inId, f.outId, f.dynId};
        // A total is the highest number plus one and not the number of rows: the last DEF number
        // of SnHumanoid is 18, which gives 19 in spite of the gap at 12. For SnTransform with all
        // rows present the totals come to 6, 8, 6 and 5.
        for (int i = 0; i < 4; i++)
            if (ids[i] + 1 > counts[i])
                counts[i] = ids[i] + 1;
        // Tracks the position in the field table and not the order of the rows. If rows match
        // entries 0, 1 and 4, the result is 5, so the entries at 2 and 3 are included although no
        // row names them.
        if (index + 1 > coded)
            coded = index + 1;
    }
    // The presets are applied after the loop because counts also drives the numbering: raising the
    // DEF count of SnTriangleSet to 9 beforehand would start its fields at 9 instead of 0.
    for (int i = 0; i < 4; i++)
        if (c->presetCounts[i] > counts[i])
            counts[i] = c->presetCounts[i];
    // The node code is passed on as it stands, so the humanoid classes and SnSequencerNode hand
    // over -1.
    table.setBifsCounts(counts[0], counts[1], counts[2], counts[3], c->nodeCode);
    table.bounds.counts[BifsBounds::all] = (int16_t)coded;
    // CalculateBounds takes no arguments, so the totals and the coded count have to be stored in
    // the table before it is called.
    table.bounds.CalculateBounds();
    return true;
}
