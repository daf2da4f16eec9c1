#include "script/VsNewCall.h"

#include <cstring>

#include "script/values/VsField.h"

namespace {

struct NewClass {
    const char* name;
    int type;
};

const NewClass newClasses[] = {
    {"SFBool", 1},    {"SFColor", 4},     {"SFColorRGBA", 39}, {"SFFloat", 6},   {"Float", 6},
    {"SFDouble", 33}, {"Double", 33},     {"SFImage", 2},      {"SFInt32", 8},   {"Int", 8},
    {"SFNode", 10},   {"SFRotation", 12}, {"SFString", 14},    {"String", 14},   {"SFTime", 3},
    {"SFVec2f", 16},  {"SFVec2d", 35},    {"SFVec3f", 18},     {"SFVec3d", 37},  {"SFVec4f", 29},
    {"MFBool", 31},   {"MFColor", 5},     {"MFFloat", 7},      {"MFDouble", 34}, {"MFInt32", 9},
    {"MFNode", 11},   {"MFRotation", 13}, {"MFString", 15},    {"MFVec2f", 17},  {"MFVec2d", 36},
    {"MFVec3f", 19},  {"MFVec3d", 38},    {"MFVec4f", 30},     {"SFMatrix", 22}, {"VrmlMatrix", 22},
    {"MFTime", 25},   {"SFURL", 26},      {"MFURL", 27},       {"Array", 42},    {"Date", 41},
    {"SFPath", 43},   {"SFBlob", 44},
};

}  // namespace

VsNewCall::VsNewCall(const char* name) : className(name)
{
    setFieldClass(name);
}

VsNewCall::VsNewCall(const char* name, VsExprList& args) : className(name)
{
    for (int i = 0; i < args.getLength(); i++)
        arguments.append(args.get(i));
    setFieldClass(name);
}

int VsNewCall::fieldClassOf(const char* name)
{
    for (const NewClass& c : newClasses)
        if (std::strcmp(c.name, name) == 0)
            return c.type;
    return 0;
}

void VsNewCall::setFieldClass(const char* name)
{
    fieldClass = fieldClassOf(name);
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
    VsRef<VsField> keep(object);
    out = object->initCall(ctx, &arguments);
}
