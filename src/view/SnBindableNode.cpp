/*
 * Registers the set_bind event and the isBound and metadata fields of bindable nodes, and turns
 * changes of a bound node into redraw requests. Derived constructors call the add helpers with a
 * registration of their own, so each places the pair among its fields.
 */
#include "view/SnBindableNode.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT_ABSTRACT(SnBindableNode, SnChildNode)

SnBindableNode::SnBindableNode()
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    addSetBind(registration);
    addIsBound(registration);
    addMetadataField(registration);
}

void SnBindableNode::set_bind(SnField*) { }

void SnBindableNode::addSetBind(SnFieldRegistration& registration)
{
    registration.eventIn("set_bind", SN_FIELD_HANDLER(SnBindableNode::set_bind), SnSFBool::info,
                         SnSFBoolClass);
}

void SnBindableNode::addIsBound(SnFieldRegistration& registration, SnFieldType kind)
{
    registration.field("isBound", isBound, kind);
}

void SnBindableNode::redrawWhileBound(SnField* field)
{
    if (isBound.getValue() && field != &isBound)
        setRedraw();
}
