/*
 * Defines a small set of node classes for the prototype tests, with fields of several kinds:
 * exposed fields, a plain field, eventIns and eventOuts. Each constructor registers its members
 * under their field names through the class's shared fieldData, termClass and firstInstance.
 * Shape, appearance and material offer fields through which a test can nest one node in another.
 */
#include "ProtoTestNodes.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(ProtoTestGroup, SnNode)
SN_NODE_IMPLEMENT(ProtoTestShape, SnNode)
SN_NODE_IMPLEMENT(ProtoTestAppearance, SnNode)
SN_NODE_IMPLEMENT(ProtoTestMaterial, SnNode)
SN_NODE_IMPLEMENT(ProtoTestGeometry, SnNode)

// The script stand-in carries the type-record name of the Script node class.
const TypeInfo* ProtoTestScript::baseInfo[] = {&SnNode::info, nullptr};
TypeInfo ProtoTestScript::info("SnScript", 0, ProtoTestScript::baseInfo,
                               (int)sizeof(ProtoTestScript), &ProtoTestScript::New);
TypeId ProtoTestScript::Id() const
{
    return &info;
}
RTRoot* ProtoTestScript::New()
{
    return new ProtoTestScript;
}
SN_NODE_IMPLEMENT_COMMON(ProtoTestScript)

ProtoTestGroup::ProtoTestGroup()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("children", children, SnFieldKindExposedField);
}

ProtoTestShape::ProtoTestShape()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("appearance", appearance, SnFieldKindExposedField);
    r.field("geometry", geometry, SnFieldKindExposedField);
}

ProtoTestAppearance::ProtoTestAppearance()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("material", material, SnFieldKindExposedField);
}

ProtoTestMaterial::ProtoTestMaterial()
{
    // Starting values other than zero let a test tell an untouched field from a cleared one.
    diffuseColor.setValue(Point3<float>(0.8f, 0.8f, 0.8f));
    shininess.setValue(0.2f);
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("diffuseColor", diffuseColor, SnFieldKindExposedField);
    r.field("shininess", shininess, SnFieldKindField);
    // The registered name need not match the member: set_fraction is stored in fraction, and
    // level_changed below in level.
    r.field("set_fraction", fraction, SnFieldKindEventIn);
    r.field("level_changed", level, SnFieldKindEventOut);
}

ProtoTestGeometry::ProtoTestGeometry()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("size", size, SnFieldKindExposedField);
}

ProtoTestScript::ProtoTestScript()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("value_changed", value_changed, SnFieldKindEventOut);
}
