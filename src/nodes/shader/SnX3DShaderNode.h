#pragma once
// SnX3DShaderNode: the base of the shader nodes that name their language (ComposedShader,
// PackagedShader, ProgramShader) and tell by isSelected and isValid whether their program is in
// use and linked.

#include "nodes/shader/SnShaderNode.h"
#include "scenegraph/SnSFString.h"

class SnFieldRegistration;

class SnX3DShaderNode : public SnShaderNode {
    RT_DECLARE_ABSTRACT_TYPE(SnX3DShaderNode);

public:
    // The "activate" handler of the classes that do not relink: nothing.
    virtual void set_activate(SnField* value) { }

    SnSFString language;
    SnSFBool isSelected;
    SnSFBool isValid;

protected:
    // Declares activate (handled by set_activate), isSelected and isValid, in that order.
    void registerEvents(SnFieldRegistration& r);
    // Sends an output event with its value.
    static void send(SnSFBool& event, bool value);
};
