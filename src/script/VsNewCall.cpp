/*
 * Resolves the class name of a new expression against a fixed table when the node is built, and
 * makes an object from the stored code at each evaluation. A name missing from the table leaves
 * the code at SnNoFieldClass but the node is still created, so the failure reaches the script only
 * when the expression runs, as an error and a cleared result.
 */
#include "script/VsNewCall.h"

#include <cstring>

#include "script/values/VsField.h"

namespace {

struct NewClass {
    const char* name;
    SnFieldClass type;
};

// Aliases are extra rows with the same code: SFFloat and Float both give SnSFFloatClass. Matching
// is exact, so "Int" is found and "int" is not.
const NewClass newClasses[] = {
    {"SFBool", SnSFBoolClass},
    {"SFColor", SnSFColorClass},
    {"SFColorRGBA", SnSFColorRGBAClass},
    {"SFFloat", SnSFFloatClass},
    {"Float", SnSFFloatClass},
    {"SFDouble", SnSFDoubleClass},
    {"Double", SnSFDoubleClass},
    {"SFImage", SnSFImageClass},
    {"SFInt32", SnSFInt32Class},
    {"Int", SnSFInt32Class},
    {"SFNode", SnSFNodeClass},
    {"SFRotation", SnSFRotationClass},
    {"SFString", SnSFStringClass},
    {"String", SnSFStringClass},
    {"SFTime", SnSFTimeClass},
    {"SFVec2f", SnSFVec2fClass},
    {"SFVec2d", SnSFVec2dClass},
    {"SFVec3f", SnSFVec3fClass},
    {"SFVec3d", SnSFVec3dClass},
    {"SFVec4f", SnSFVec4fClass},
    {"MFBool", SnMFBoolClass},
    {"MFColor", SnMFColorClass},
    {"MFFloat", SnMFFloatClass},
    {"MFDouble", SnMFDoubleClass},
    {"MFInt32", SnMFInt32Class},
    {"MFNode", SnMFNodeClass},
    {"MFRotation", SnMFRotationClass},
    {"MFString", SnMFStringClass},
    {"MFVec2f", SnMFVec2fClass},
    {"MFVec2d", SnMFVec2dClass},
    {"MFVec3f", SnMFVec3fClass},
    {"MFVec3d", SnMFVec3dClass},
    {"MFVec4f", SnMFVec4fClass},
    {"SFMatrix", SnSFMatrixClass},
    {"VrmlMatrix", SnSFMatrixClass},
    // SFURL and MFURL are known names whose codes no object class answers: their "new" fails.
    {"MFTime", SnMFTimeClass},
    {"SFURL", SnFieldClass(26)},
    {"MFURL", SnFieldClass(27)},
    {"Array", SnScriptArrayClass},
    {"Date", SnScriptDateClass},
    {"SFPath", SnSFPathClass},
    {"SFBlob", SnSFBlobClass},
};

}  // namespace

VsNewCall::VsNewCall(const char* name) : className(name)
{
    setFieldClass(name);
}

VsNewCall::VsNewCall(const char* name, VsExprList& args) : className(name)
{
    // The entries are copied over one by one, so the node does not depend on the caller's list
    // object afterwards.
    for (int i = 0; i < args.getLength(); i++)
        arguments.append(args.get(i));
    setFieldClass(name);
}

SnFieldClass VsNewCall::fieldClassOf(const char* name)
{
    for (const NewClass& c : newClasses)
        if (std::strcmp(c.name, name) == 0)
            return c.type;
    return SnNoFieldClass;
}

void VsNewCall::setFieldClass(const char* name)
{
    fieldClass = fieldClassOf(name);
    // Reporting does not stop construction; evaluate meets the same empty code later.
    if (!fieldClass && vsEchoErrors())
        GReporter::current->Error("script error: unkown class for 'new %s'", name);
}

void VsNewCall::evaluate(VsValue& out, VsContext* ctx)
{
    VsField* object = VsField::create(fieldClass, VsField::ReadWrite, nullptr, 0);
    if (!object) {
        vsError(ctx, "new of an undefined class in %s");
        out.destruct();
        return;
    }
    // Holds the new object until its constructor has run and out has taken the result.
    VsRef<VsField> keep(object);
    out = object->initCall(ctx, &arguments);
}
