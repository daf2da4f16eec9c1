/*
 * Registers the fields of two small test nodes and builds nodes from a type name. Each constructor
 * hands its members to a registration object, so a field is known by the registered string, not by
 * the member's name.
 */
#include "XMLTestNodes.h"

#include <cstring>

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(XGroup, SnNode)
SN_NODE_IMPLEMENT(XItem, SnNode)

XGroup::XGroup()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("translation", translation, SnFieldKindExposedField);
    r.field("label", label, SnFieldKindExposedField);
    r.field("children", children, SnFieldKindExposedField);
    r.field("geometry", geometry, SnFieldKindExposedField);
}

// Appends without checking the child, so children keep the order of the calls.
int XGroup::addChild(SnNode* child)
{
    children.append(child);
    return 1;
}

XItem::XItem()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("value", value, SnFieldKindExposedField);
    r.field("point", point, SnFieldKindExposedField);
    r.field("string", string, SnFieldKindExposedField);
    r.field("fraction_changed", fraction, SnFieldKindEventOut);
}

SnNode* XTestFactory::createInstance(const GName& typeName)
{
    const char* name = typeName.getString();
    if (std::strcmp(name, "Group") == 0)
        return new XGroup;
    if (std::strcmp(name, "Item") == 0)
        return new XItem;
    if (std::strcmp(name, "Script") == 0)
        return new SnScript;
    // Names compare case-sensitively, and one that matches nothing yields null.
    return nullptr;
}
