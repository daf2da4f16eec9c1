/*
 * Draws a shape either with a program linked from a vertex and a fragment shader node or, when
 * that is not possible, with the inherited fixed-function appearance. Apply first clears what the
 * previous appearance left on the walk and the render state, then checks the node kinds, lets the
 * stage shaders load and compile, finds or links the program and sets parameters, material and
 * texture transform. The second appearance type hands the work to the first entry of its list and
 * adds its own transparency.
 */
#include "nodes/shader/SnShaderAppearance.h"

#include "base/GReporter.h"
#include "nodes/shader/SnStageShader.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnKindOf.h"

SN_NODE_IMPLEMENT(SnShaderAppearance, SnAppearance)
SN_NODE_IMPLEMENT(SnMultiShaderAppearance, SnAppearance)

namespace {

constexpr int kTransparent = 2;  // the alpha-status bit of a transparent shape

// What an appearance before this one left: texturing, alpha test, texture matrix, colour.
void ClearPreviousAppearance(GglRenderTraversal& t, GglRenderState* rs, bool textures)
{
    // Texturing is only undone when the walk's flags say that a texture was applied; the flags are
    // reset at the end, so a second call finds nothing to undo.
    if (rs && textures && (t.textureFlags & 1)) {
        if (t.textureFlags & 0x40) {
            rs->SetMaxTexUnit(1);
            rs->ResetTextureStage();
        }
        // The state's own record is compared first, so the device is only told about a real
        // change.
        const unsigned unit = rs->CurrentUnit();
        if (rs->texturing[unit]) {
            rs->texturing[unit] = false;
            rs->SetTexturing();
        }
        if (rs->alphaTest) {
            rs->alphaTest = false;
            rs->SetAlphaTest();
        }
        t.currentTexture = nullptr;
    }
    if (rs) {
        rs->SetTextureMatrixIdentity();
        rs->SetLitMaterial(true);
        rs->SetCurrentColor(1, 1, 1, 1);
        rs->SetMaterialAlphaOff();
    }
    t.currentTextureTransform = nullptr;
    t.materialFlags = 0;
    t.textureFlags = 0;
}

// A shader node's current node, or none.
SnNode* Evaluated(SnSFNode& field, GglRenderTraversal& t)
{
    return field.getValue() ? field.getValue()->Eval(t) : nullptr;
}

}  // namespace

SnShaderAppearance::SnShaderAppearance()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("fragmentShader", fragmentShader, SnFieldKindExposedField);
    r.field("material", material, SnFieldKindExposedField);
    r.field("texture", texture, SnFieldKindExposedField);
    r.field("textureTransform", textureTransform, SnFieldKindExposedField);
    r.field("vertexShader", vertexShader, SnFieldKindExposedField);
    r.field("transparent", transparent, SnFieldKindExposedField);
    addMetadataField(r);
}

int SnShaderAppearance::Do(GTraversal& t)
{
    SnAppearanceNode::Do(t);
    TraverseAllNodeFields(t);
    return 0;
}

int SnShaderAppearance::addChild(SnNode* child)
{
    if (child && child->IsA(SnVertexShader::info)) {
        vertexShader.set(child, true);
    } else if (child && child->IsA(SnFragmentShader::info)) {
        fragmentShader.set(child, true);
    } else {
        return SnAppearance::addChild(child);
    }
    // Makes the next Apply check the kinds of the field nodes again; Apply clears the flag at its
    // end.
    typeCheckPending = true;
    return 1;
}

bool SnShaderAppearance::checkShaderKind(SnSFNode& field, SnNode*& node, const char* className,
                                         const char* message, GReporter* reporter)
{
    if (!node || !typeCheckPending || SnIsKindOf(node, className))
        return true;
    // Emptying the field also keeps the message from repeating: the next Apply finds no node and
    // returns at the first test.
    field.set(nullptr, true);
    node = nullptr;
    if (reporter)
        reporter->Error("%s", message);
    return false;
}

int SnShaderAppearance::Apply(GglRenderTraversal& t)
{
    GglRenderState* rs = t.renderState;
    ClearPreviousAppearance(t, rs, true);
    // A transparent shape that is to be drawn later only leaves its flag here. No shader is loaded
    // or linked, and typeCheckPending stays set for the Apply that really draws.
    if (transparent.getValue() && t.transparencyDeferral > 0) {
        t.materialFlags = kTransparent;
        return 0;
    }
    SnNode* f = Evaluated(fragmentShader, t);
    checkShaderKind(fragmentShader, f, "SnFragmentShader",
                    "ShaderAppearance: field fragmentShader must contain a FragmentShader node",
                    t.getReporter());
    SnNode* v = Evaluated(vertexShader, t);
    checkShaderKind(vertexShader, v, "SnVertexShader",
                    "ShaderAppearance: field vertexShader must contain a VertexShader node",
                    t.getReporter());
    // The inherited fields too: the program road uses them without the plain Appearance's checks.
    checkFieldKinds(t);
    // The casts rely on checkShaderKind, which nulls a node of another class while
    // typeCheckPending is set.
    auto* vs = static_cast<SnStageShader*>(v);
    auto* fs = static_cast<SnStageShader*>(f);
    ClearPreviousAppearance(t, rs, false);

    // Both are applied before either answer is looked at, so the two sources can load side by
    // side. A missing shader counts as 0.
    const int vertexAnswer = vs ? vs->Apply(t) : 0;
    const int fragmentAnswer = fs ? fs->Apply(t) : 0;
    GglShaderProgram* used = nullptr;
    if (fragmentAnswer > 0 && rs && rs->GetDeviceType() == 2) {
        // The program of the shader objects ready now; relinked when they change.
        std::vector<GglShader*> shaders;
        bool compiled = true;
        // A vertex shader that is not ready is left out, so a program of the fragment shader alone
        // may be linked first. Once the vertex shader is ready the list grows from {fs} to {vs,
        // fs}, differs from the program's list and leads to a new link. The order vertex before
        // fragment has to stay the same for that comparison.
        for (SnStageShader* s : {vertexAnswer > 0 ? vs : nullptr, fs})
            if (s && s->getShader()) {
                shaders.push_back(s->getShader());
                compiled &= !s->getShader()->Failed();
            }
        if (!compiled) {
            program.Release();
        } else if (!program || !program->Ok() || program->Shaders() != shaders) {
            GglShaderProgram* made = rs->FindProgram(shaders);
            if (!made && (made = rs->CreateProgram()) != nullptr) {
                made->name = getName().getString();
                for (GglShader* shader : shaders)
                    made->Attach(shader);
                made->Link(*rs, t.getReporter());
            }
            program.Take(made);
            // Handles belong to one program, so both nodes map their fields again whenever the
            // program changes; a null program clears them.
            for (SnStageShader* s : {vs, fs})
                if (s)
                    s->MapShaderParams(t, made);
        }
        if (program && program->Ok() && !program->Failed())
            used = program.get();
    }
    int answer;
    if (!used) {
        // Fixed-function drawing of the material, texture and texture transform.
        answer = SnAppearance::Apply(t);
    } else {
        rs->UseProgram(used);
        for (SnStageShader* s : {vs, fs})
            if (s)
                s->SetShaderParams(t, used);
        // The texture field is not applied on this road; textures reach the program through node
        // fields of the shaders.
        t.ApplyMaterial(Evaluated(material, t));
        answer = t.ApplyTextureTransform(Evaluated(textureTransform, t));
    }
    if (transparent.getValue()) {
        // Added with |= because applying the material or the plain appearance may have set other
        // bits.
        t.materialFlags |= kTransparent;
        if (rs)
            rs->SetBlendFromMaterial(true);
    }
    t.appearanceApplied = true;
    typeCheckPending = false;
    return answer;
}

SnMultiShaderAppearance::SnMultiShaderAppearance()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("material", material, SnFieldKindExposedField);
    r.field("shaderAppearance", shaderAppearance, SnFieldKindExposedField);
    r.field("shaderOp", shaderOp, SnFieldKindExposedField);
    r.field("texture", texture, SnFieldKindExposedField);
    r.field("textureTransform", textureTransform, SnFieldKindExposedField);
    r.field("transparent", transparent, SnFieldKindExposedField);
    addMetadataField(r);
}

int SnMultiShaderAppearance::Do(GTraversal& t)
{
    SnAppearanceNode::Do(t);
    TraverseAllNodeFields(t);
    return 0;
}

int SnMultiShaderAppearance::Apply(GglRenderTraversal& t)
{
    SnNode* first = shaderAppearance.getNum() > 0 && shaderAppearance.get1(0)
        ? shaderAppearance.get1(0)->Eval(t)
        : nullptr;
    auto* inner = first ? RoleOf<GAppearanceRole>(first) : nullptr;
    // An entry without the appearance role is treated like an empty list; later entries are not
    // tried.
    if (!inner || busy)
        return SnAppearance::Apply(t);
    busy = true;
    const int answer = inner->Apply(t);
    busy = false;
    // Transparency is only added: a false value here leaves what the inner appearance has set.
    if (transparent.getValue()) {
        t.materialFlags |= kTransparent;
        if (GglRenderState* rs = t.renderState)
            rs->SetBlendFromMaterial(true);
    }
    return answer;
}
