/*
 * Gathers the shader objects of the part nodes, links them into one program and sets it up for
 * drawing. Apply drives the work: it drops the program when a part has lost its definition,
 * defines the parts in order, lets Define find or link the program, then puts it in use and passes
 * the field values. The flag defined and the program handle carry the state between calls, and
 * clearing both forces a new link.
 */
#include "nodes/shader/SnComposedShader.h"

#include <cstring>

#include "base/GReporter.h"
#include "nodes/shader/SnShaderPart.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnComposedShader, SnX3DShaderNode)

SnComposedShader::SnComposedShader()
{
    {
        SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
        addMetadataField(r);
        r.field("language", language, SnFieldKindExposedField);
        r.field("parts", parts, SnFieldKindExposedField);
        registerEvents(r);
    }
    TakeClassFields(fieldData);
}

int SnComposedShader::addChild(SnNode* child)
{
    if (child && child->IsA(SnShaderPart::info)) {
        parts.add(child);
        return 1;
    }
    return SnX3DShaderNode::addChild(child);
}

int SnComposedShader::Define(GglRenderTraversal& t)
{
    GglRenderState* rs = t.renderState;
    // Answers 0, not -1, so Apply passes its test for a negative answer and ends with 0 at its own
    // device check.
    if (!rs || rs->GetDeviceType() != 2) {
        defined = false;
        return 0;
    }
    const char* name = language.getValue().getString();
    const bool usable = (std::strcmp(name, "GLSL") == 0 && rs->hasShaderObjects) ||
        (std::strcmp(name, "CG") == 0 && rs->hasCgShader);
    if (!usable) {
        defined = false;
        send(isSelected, false);
        // defined stays false here, so each Apply comes back to this point; remembering the
        // refused value keeps the warning from repeating.
        if (refusedLanguage != language.getValue()) {
            refusedLanguage = language.getValue();
            if (GReporter* reporter = t.getReporter())
                reporter->Warning("ComposedShader %s: language \"%s\" is not supported",
                                  MessageName().getString(), name);
        }
        return -1;
    }
    if (!program || !program->Ok()) {
        std::vector<GglShader*> shaders;
        bool compiled = true;
        for (int i = 0; i < parts.getNum(); ++i) {
            SnNode* node = parts.get1(i) ? parts.get1(i)->Eval(t) : nullptr;
            if (node && node->IsA(SnShaderPart::info))
                if (GglShader* shader = static_cast<SnShaderPart*>(node)->getShader()) {
                    shaders.push_back(shader);
                    compiled &= !shader->Failed();
                }
        }
        // A part that did not compile has been reported with the compiler's log; linking it
        // would only repeat the failure.
        GglShaderProgram* made = compiled ? rs->FindProgram(shaders) : nullptr;
        // FindProgram comes first so that equal shader lists share a program; only a new one needs
        // a name, attached shaders and a link.
        if (compiled && !made && (made = rs->CreateProgram()) != nullptr) {
            made->name = MessageName().getString();
            for (GglShader* shader : shaders)
                made->Attach(shader);
            made->Link(*rs, t.getReporter());
        }
        program.Take(made);
        // made is null when a part failed to compile or no program could be created; the mapping
        // then clears the handles and isValid is sent as false.
        MapShaderParams(t, made);
        send(isSelected, true);
        send(isValid, made && !made->Failed());
    }
    // Set even without a usable program, so a failed link is not retried on each Apply; the check
    // there answers -1 instead.
    defined = true;
    return 1;
}

int SnComposedShader::Apply(GglRenderTraversal& t)
{
    // A part given a new source is compiled again, and the program linked again with it.
    for (int i = 0; defined && i < parts.getNum(); ++i) {
        SnNode* node = parts.get1(i) ? parts.get1(i)->Eval(t) : nullptr;
        if (node && node->IsA(SnShaderPart::info) &&
            !static_cast<SnShaderPart*>(node)->isDefined()) {
            // Define keeps a program that is still Ok, so clearing defined alone would not bring
            // in the new shader object.
            program.Release();
            defined = false;
        }
    }
    if (!defined) {
        for (int i = 0; i < parts.getNum(); ++i) {
            SnNode* node = parts.get1(i) ? parts.get1(i)->Eval(t) : nullptr;
            if (!node || !node->IsA(SnShaderPart::info))
                continue;
            auto* part = static_cast<SnShaderPart*>(node);
            if (!part->isDefined()) {
                const int answer = part->Define(t);
                if (answer <= 0)
                    return answer;
            }
        }
        if (Define(t) < 0)
            return -1;
    }
    GglRenderState* rs = t.renderState;
    if (!defined || !rs || rs->GetDeviceType() != 2)
        return 0;
    // A program that did not link draws nothing: fixed-function drawing instead.
    if (!program || !program->Ok() || program->Failed())
        return -1;
    // The program has to be in use before its uniforms are set, as OpenGL writes uniform values to
    // the current program.
    rs->UseProgram(program.get());
    SetShaderParams(t, program.get());
    return 8;
}

void SnComposedShader::set_activate(SnField*)
{
    program.Release();
    defined = false;
    setRedraw();
}

int SnComposedShader::OnFieldChanged(SnField* field)
{
    if (field == &parts) {
        program.Release();
        defined = false;
    }
    return SnX3DShaderNode::OnFieldChanged(field);
}

void SnComposedShader::Term()
{
    program.Release();
    SnX3DShaderNode::Term();
}
