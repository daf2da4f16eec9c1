/*
 * Gives the two shader nodes their fields; a SnPackagedShader also goes through its url entries
 * and ends with -1, so no program comes from either.
 */
#include "nodes/shader/SnPackagedShader.h"

#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnPackagedShader, SnX3DShaderNode)
SN_NODE_IMPLEMENT(SnProgramShader, SnX3DShaderNode)

SnPackagedShader::SnPackagedShader()
{
    {
        SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
        addMetadataField(r);
        r.field("language", language, SnFieldKindExposedField);
        r.field("url", url, SnFieldKindExposedField);
        registerEvents(r);
    }
    TakeClassFields(fieldData);
}

int SnPackagedShader::Apply(GglRenderTraversal& t)
{
    // An answer of 0 or less is passed on as it is; a positive one only says that an entry was
    // processed, and the result is still -1.
    if (getLoadState() != kFileProcessed) {
        const int answer = Load(t);
        if (answer <= 0)
            return answer;
    }
    // No source ever becomes a program.
    return -1;
}

SnProgramShader::SnProgramShader()
{
    {
        SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
        addMetadataField(r);
        r.field("language", language, SnFieldKindExposedField);
        r.field("programs", programs, SnFieldKindExposedField);
        registerEvents(r);
    }
    TakeClassFields(fieldData);
}
