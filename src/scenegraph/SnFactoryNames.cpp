/*
 * Holds constant tables that pair field and node type names with class names, and gathers them
 * into two lists of groups, each group with a condition on a feature word.
 * SnFactoryTable::enterGroups walks such a list from first to last, so the order of the groups is
 * part of the data: where two selected groups give the same name, the later one decides. The two
 * functions at the end read only the table of the four X3D meanings and take no feature word, so a
 * caller must decide for itself whether that table applies.
 */
#include "scenegraph/SnFactoryNames.h"

#include <cstring>

namespace SnFactoryNames {
namespace {

// Takes the array by reference so that its length is deduced at compile time. A plain pointer does
// not compile here, whereas dividing sizeof values would silently give a wrong count for one.
template <int N> constexpr int countOf(const SnFactoryName (&)[N])
{
    return N;
}

// ---- field types

const SnFactoryName vrml97Fields[] = {
    {"SFBool", nullptr},   {"SFColor", nullptr}, {"SFFloat", nullptr},    {"SFImage", nullptr},
    {"SFInt32", nullptr},  {"SFNode", nullptr},  {"SFRotation", nullptr}, {"SFString", nullptr},
    {"SFVec2f", nullptr},  {"SFVec3f", nullptr}, {"SFTime", nullptr},     {"SFMatrix", nullptr},
    {"SFPath", nullptr},   {"SFBlob", nullptr},  {"MFBool", nullptr},     {"MFColor", nullptr},
    {"MFFloat", nullptr},  {"MFInt32", nullptr}, {"MFNode", nullptr},     {"MFRotation", nullptr},
    {"MFString", nullptr}, {"MFTime", nullptr},  {"MFVec2f", nullptr},    {"MFVec3f", nullptr},
};

// Either bit of the mask 0x18 brings these in. None of the names is also in vrml97Fields, so the
// order of those two groups does not affect the result.
const SnFactoryName x3dFields[] = {
    {"SFDouble", nullptr}, {"MFDouble", nullptr},    {"SFVec4f", nullptr},
    {"SFVec4d", nullptr},  {"MFVec4f", nullptr},     {"SFVec3d", nullptr},
    {"MFVec3d", nullptr},  {"SFColorRGBA", nullptr}, {"MFColorRGBA", nullptr},
};

// Each alias must spell out its class, because the default of "Sn" plus the type name would miss
// it: "Boolean" would ask for SnBoolean, not SnSFBool. "Color" and "Image" are node type names as
// well, and there the default names SnColor and SnImage are the ones looked up. Classes are found
// through the type records and not through names entered before, so the aliases work even with
// 0x10 alone, when the vrml97Fields group is not selected.
const SnFactoryName aliasFields[] = {
    {"Boolean", "SnSFBool"},
    {"Color", "SnSFColor"},
    {"Float", "SnSFFloat"},
    {"Double", "SnSFDouble"},
    {"Image", "SnSFImage"},
    {"Integer", "SnSFInt32"},
    {"Node", "SnSFNode"},
    {"Rotation", "SnSFRotation"},
    {"String", "SnSFString"},
    {"Time", "SnSFTime"},
    {"Vector2Float", "SnSFVec2f"},
    {"Vector3Float", "SnSFVec3f"},
    {"Vector3Double", "SnSFVec3d"},
    {"ColorRGBA", "SnSFColorRGBA"},
    {"Booleans", "SnMFBool"},
    {"Colors", "SnMFColor"},
    {"Floats", "SnMFFloat"},
    {"Doubles", "SnMFDouble"},
    {"Integers", "SnMFInt32"},
    {"Nodes", "SnMFNode"},
    {"Rotations", "SnMFRotation"},
    {"Strings", "SnMFString"},
    {"Times", "SnMFTime"},
    {"Vector2FloatArray", "SnMFVec2f"},
    {"Vector3FloatArray", "SnMFVec3f"},
    {"Vector4FloatArray", "SnMFVec4f"},
    {"Vector3DoubleArray", "SnMFVec3d"},
    {"ColorsRGBA", "SnMFColorRGBA"},
};

// SFMatrix is in vrml97Fields too. Both entries lead to SnSFMatrix, so with a word such as 0x0A,
// which selects both groups, the second entry changes nothing; with 0x08 alone this is the entry
// that supplies the name.
const SnFactoryName extraFields[] = {
    {"SFBitMask", nullptr}, {"SFEnum", nullptr}, {"SFLong", nullptr},
    {"SFMatrix", nullptr},  {"MFLong", nullptr},
};

// ---- node types

// The VRML97 nodes, LineSet and the triangle sets.
const SnFactoryName baseNodes[] = {
    {"Collision", nullptr},
    {"Billboard", nullptr},
    {"Anchor", nullptr},
    {"Shape", nullptr},
    {"Appearance", nullptr},
    {"Coordinate", nullptr},
    {"Color", nullptr},
    {"TextureCoordinate", nullptr},
    {"TextureTransform", nullptr},
    {"ImageTexture", nullptr},
    {"PixelTexture", nullptr},
    {"MovieTexture", nullptr},
    {"Viewpoint", nullptr},
    {"WorldInfo", nullptr},
    {"NavigationInfo", nullptr},
    {"Background", nullptr},
    {"Fog", nullptr},
    {"AudioClip", nullptr},
    {"Sound", nullptr},
    {"ElevationGrid", nullptr},
    {"DirectionalLight", nullptr},
    {"PointLight", nullptr},
    {"SpotLight", nullptr},
    {"Extrusion", nullptr},
    {"TimeSensor", nullptr},
    {"CylinderSensor", nullptr},
    {"PlaneSensor", nullptr},
    {"ProximitySensor", nullptr},
    {"SphereSensor", nullptr},
    {"TouchSensor", nullptr},
    {"VisibilitySensor", nullptr},
    {"CoordinateInterpolator", nullptr},
    {"PositionInterpolator", nullptr},
    {"NormalInterpolator", nullptr},
    {"ColorInterpolator", nullptr},
    {"OrientationInterpolator", nullptr},
    {"ScalarInterpolator", nullptr},
    {"Group", nullptr},
    {"Transform", nullptr},
    {"Box", nullptr},
    {"Cone", nullptr},
    {"Cylinder", nullptr},
    {"IndexedFaceSet", nullptr},
    {"IndexedLineSet", nullptr},
    {"LineSet", nullptr},
    {"PointSet", nullptr},
    {"Sphere", nullptr},
    {"Text", nullptr},
    {"FontStyle", nullptr},
    {"Normal", nullptr},
    {"Material", nullptr},
    {"Script", nullptr},
    {"Switch", nullptr},
    {"LOD", nullptr},
    {"Inline", nullptr},
    {"TriangleStripSet", nullptr},
    {"TriangleFanSet", nullptr},
    {"TriangleSet", nullptr},
    {"IndexedTriangleFanSet", nullptr},
    {"IndexedTriangleSet", nullptr},
    {"IndexedTriangleStripSet", nullptr},
};

// The browser's own extension nodes. "KeySensor" here is the browser's own key sensor.
const SnFactoryName extensionNodes[] = {
    {"Selection", nullptr},
    {"Coordinate2Interpolator", "SnCoordinateInterpolator2D"},
    {"CoordinateInterpolator2D", nullptr},
    {"PositionInterpolator2D", nullptr},
    {"CullGroup", nullptr},
    {"Avatar", nullptr},
    {"MenuSensor", nullptr},
    {"RayHitSensor", nullptr},
    {"BspTree", nullptr},
    {"BspGroup", nullptr},
    {"Fog2", nullptr},
    {"Occlusion", nullptr},
    {"Inclusion", nullptr},
    {"Metaverse", nullptr},
    {"HUD", nullptr},
    {"MouseSensor", nullptr},
    {"MatrixTransform", nullptr},
    {"Polygon", nullptr},
    {"Layer3D", nullptr},
    {"MultiTexture", nullptr},
    {"Particles", nullptr},
    {"DrawGroup", nullptr},
    {"DrawOp", nullptr},
    {"MultiTextureCoordinate", nullptr},
    {"TextureCoordGen", nullptr},
    {"Cell", nullptr},
    {"Portal", nullptr},
    {"CellGroup", nullptr},
    {"CompositeTexture3D", nullptr},
    {"Camera", nullptr},
    {"KeySensor", nullptr},
    {"DeviceSensor", nullptr},
    {"StringSensor", nullptr},
    {"ShadowGroup", nullptr},
    {"TextureMatrixTransform", nullptr},
    {"BumpTransform", nullptr},
    {"Background2D", nullptr},
    {"Transform2D", nullptr},
    {"Layer2D", nullptr},
    {"PlaneSensor2D", nullptr},
    {"Bitmap", nullptr},
    {"Circle", nullptr},
    {"Rectangle", nullptr},
    {"Material2D", nullptr},
    {"LineProperties", nullptr},
    {"OrderedGroup", nullptr},
    {"Coordinate2D", nullptr},
    {"Curve2D", nullptr},
    {"IndexedFaceSet2D", nullptr},
    {"IndexedLineSet2D", nullptr},
    {"PointSet2D", nullptr},
    {"Event", nullptr},
    {"ProceduralTexture", nullptr},
    {"FontTexture", nullptr},
    {"Sound2", nullptr},
    {"StaticGroup", nullptr},
    {"TreeGroup", nullptr},
    {"OctTree", nullptr},
    {"QuadTree", nullptr},
    {"Joint", nullptr},
    {"Segment", nullptr},
    {"Site", nullptr},
    {"Displacer", nullptr},
    {"Humanoid", nullptr},
    {"HAnimJoint", "SnJoint"},
    {"HAnimSegment", "SnSegment"},
    {"HAnimSite", "SnSite"},
    {"HAnimDisplacer", "SnDisplacer"},
    {"HAnimHumanoid", "SnHumanoid"},
    {"ViewVolume", nullptr},
    {"Image", nullptr},
    {"FragmentShader", nullptr},
    {"VertexShader", nullptr},
    {"ShaderAppearance", nullptr},
    {"MultiShaderAppearance", nullptr},
    {"MultiAppearance", nullptr},
    {"PostProcessing", nullptr},
    {"ComposedShader", nullptr},
    {"PackagedShader", nullptr},
    {"ProgramShader", nullptr},
    {"ShaderPart", nullptr},
    {"ShaderProgram", nullptr},
    {"NodeSequencer", nullptr},
    {"TriggerSensor", nullptr},
    {"OffscreenDCTexture", nullptr},
    {"BrowserControl", nullptr},
    {"OccluderGroup", nullptr},
    {"Assembly", nullptr},
    {"Part", nullptr},
    {"StereoTexture", nullptr},
    {"TiledImageTexture", nullptr},
    {"StereoMovieTexture", nullptr},
    {"GroupRenderToTexture", nullptr},
    {"ImageTextureLOD", nullptr},
    {"TouchSensor2", nullptr},
    {"GroupAntiAlias", nullptr},
    {"ImageTextureMipmapLOD", nullptr},
    {"LoadSensor", nullptr},
    {"BufferTexture", nullptr},
    {"ViewpointGroup", nullptr},
    {"ColorRGBA", nullptr},
    {"ScalarDamper", nullptr},
    {"ColorDamper", nullptr},
    {"CoordinateDamper", nullptr},
    {"OrientationDamper", nullptr},
    {"PositionDamper", nullptr},
    {"PositionDamper2D", nullptr},
    {"PositionDamper4D", nullptr},
    {"TexCoordDamper2D", nullptr},
    {"Cursor", nullptr},
};

// Some names here come close to those of extension nodes but ask for classes of their own:
// ComposedTexture3D looks for SnComposedTexture3D, while the extension CompositeTexture3D looks
// for SnCompositeTexture3D. With 0x08 set both groups are entered, so such pairs must stay
// distinct.
const SnFactoryName x3dNodes[] = {
    {"BooleanFilter", nullptr},
    {"BooleanToggle", nullptr},
    {"BooleanTrigger", nullptr},
    {"IntegerTrigger", nullptr},
    {"TimeTrigger", nullptr},
    {"BooleanSequencer", nullptr},
    {"IntegerSequencer", nullptr},
    {"CADAssembly", nullptr},
    {"CADFace", nullptr},
    {"CADLayer", nullptr},
    {"CADPart", nullptr},
    {"MetadataDouble", nullptr},
    {"MetadataFloat", nullptr},
    {"MetadataInteger", nullptr},
    {"MetadataSet", nullptr},
    {"MetadataString", nullptr},
    {"MultiTextureTransform", nullptr},
    {"TextureCoordinateGenerator", nullptr},
    {"TextureCoordinate3D", nullptr},
    {"TextureCoordinate4D", nullptr},
    {"TextureTransform3D", nullptr},
    {"TextureTransformMatrix3D", nullptr},
    {"ComposedCubeMapTexture", nullptr},
    {"GeneratedCubeMapTexture", nullptr},
    {"ImageCubeMapTexture", nullptr},
    {"ComposedTexture3D", nullptr},
    {"ImageTexture3D", nullptr},
    {"PixelTexture3D", nullptr},
    {"Layer", nullptr},
    {"LayerSet", nullptr},
    {"Viewport", nullptr},
};

// The mask 0x0C lets 0x04 bring these in without the extension nodes, while 0x08 brings in both
// groups.
const SnFactoryName nurbsNodes[] = {
    {"NurbsSurface", nullptr},       {"NurbsGroup", nullptr},
    {"NurbsCurve", nullptr},         {"NurbsCurve2D", nullptr},
    {"TrimmedSurface", nullptr},     {"Polyline2D", nullptr},
    {"Contour2D", nullptr},          {"NurbsPositionInterpolator", nullptr},
    {"CoordinateDeformer", nullptr}, {"NurbsPatchSurface", nullptr},
};

// The four nodes whose meaning changed in X3D.
const SnFactoryName x3dMeaningNodes[] = {
    {"Collision", "SnCollisionX3D"},
    {"LOD", "SnLODX3D"},
    {"Switch", "SnSwitchX3D"},
    {"KeySensor", "SnKeySensorX3D"},
};

// Leaves the class null on purpose: "Sn" plus "SwitchX3D" gives SnSwitchX3D, the same class
// x3dMeaningNodes names for plain "Switch". The X3D classes can thus still be created while the
// plain names keep their earlier meaning. A node added to one of these two tables needs its
// counterpart in the other.
const SnFactoryName x3dSuffixedNodes[] = {
    {"CollisionX3D", nullptr},
    {"LODX3D", nullptr},
    {"SwitchX3D", nullptr},
    {"KeySensorX3D", nullptr},
};

}  // namespace

// The header's extern declarations give these arrays external linkage; a const array at namespace
// scope would otherwise be private to this file. A word can select several groups: 0x18 takes the
// last three but not the first, whose mask 0x22 shares no bit with it.
const SnFactoryGroup fieldGroups[] = {
    {SnFactoryGroup::anyBitSet, 0x22, vrml97Fields, countOf(vrml97Fields)},
    {SnFactoryGroup::anyBitSet, 0x18, x3dFields, countOf(x3dFields)},
    {SnFactoryGroup::anyBitSet, 0x10, aliasFields, countOf(aliasFields)},
    {SnFactoryGroup::anyBitSet, 0x08, extraFields, countOf(extraFields)},
};
// Computed here because the header declares the array without a size, so code that includes only
// the header cannot use sizeof on it.
const int fieldGroupCount = sizeof(fieldGroups) / sizeof(fieldGroups[0]);

// x3dMeaningNodes has to follow baseNodes and extensionNodes, since it replaces names they enter.
// With 0x48, "Switch" is first entered as SnSwitch and "KeySensor" as SnKeySensor, then both
// change to their X3D classes. With 0x08 they keep the first classes, and the last group adds
// "SwitchX3D" and "KeySensorX3D". The last two groups test the same bit in opposite ways, so
// exactly one of them is selected for a given word.
const SnFactoryGroup nodeGroups[] = {
    {SnFactoryGroup::always, 0, baseNodes, countOf(baseNodes)},
    {SnFactoryGroup::anyBitSet, 0x08, extensionNodes, countOf(extensionNodes)},
    {SnFactoryGroup::anyBitSet, 0x18, x3dNodes, countOf(x3dNodes)},
    {SnFactoryGroup::anyBitSet, 0x0C, nurbsNodes, countOf(nurbsNodes)},
    {SnFactoryGroup::anyBitSet, 0x40, x3dMeaningNodes, countOf(x3dMeaningNodes)},
    {SnFactoryGroup::bitsClear, 0x40, x3dSuffixedNodes, countOf(x3dSuffixedNodes)},
};
const int nodeGroupCount = sizeof(nodeGroups) / sizeof(nodeGroups[0]);

const char* x3dTypeName(const char* className)
{
    // The comparison needs a class name in every entry of x3dMeaningNodes; the null shorthand of
    // the other tables would reach strcmp here. A null argument matches nothing and falls through
    // to the null answer.
    for (const SnFactoryName& name : x3dMeaningNodes)
        if (className && std::strcmp(name.className, className) == 0)
            return name.typeName;
    return nullptr;
}

// The inverse of x3dTypeName over the same table. The match is exact and case-sensitive, and a
// suffixed name such as "SwitchX3D" answers null. The answer is a string literal that the caller
// must not free, and it does not tell whether that class is built.
const char* x3dClassName(const char* typeName)
{
    for (const SnFactoryName& name : x3dMeaningNodes)
        if (typeName && std::strcmp(name.typeName, typeName) == 0)
            return name.className;
    return nullptr;
}

}  // namespace SnFactoryNames
