/*
 * Declares the activate input and the isSelected and isValid outputs for the shader nodes that
 * name a language, with one helper to set an output.
 */
#include "nodes/shader/SnX3DShaderNode.h"

#include "scenegraph/SnFieldRegistration.h"

RT_IMPLEMENT_ABSTRACT_TYPE(SnX3DShaderNode, SnShaderNode)

void SnX3DShaderNode::registerEvents(SnFieldRegistration& r)
{
    r.eventIn("activate", SN_FIELD_HANDLER(SnX3DShaderNode::set_activate), &SnSFBool::info,
              SnSFBoolClass);
    r.field("isSelected", isSelected, SnFieldKindEventOut);
    r.field("isValid", isValid, SnFieldKindEventOut);
}

void SnX3DShaderNode::send(SnSFBool& event, bool value)
{
    event.setValue(value);
}
