/*
 * Collects the nodes that set a shape's look and loads them into the render state when geometry
 * asks for it. Render traversal only makes the appearance current; a later Apply works in a fixed
 * order: node kinds, material flags, texture, texture transform, material, line properties, then
 * shaders. The texture has to come before the transform and the material because its flags decide
 * how both are loaded. The traversal remembers the current material, texture and transform, so
 * that appearances sharing them can skip work.
 */
#include "nodes/shape/SnAppearance.h"

#include <algorithm>

#include "base/GReporter.h"
#include "nodes/shape/ShapeFieldFlags.h"
#include "nodes/shape/SnLineProperties.h"
#include "nodes/shape/SnMaterial.h"
#include "nodes/texture/SnTexture.h"
#include "nodes/texture/SnTextureTransformNode.h"
#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "render/GShaderRole.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "render/IBrowserContext.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnKindOf.h"
#include "scenegraph/SnMetadata.h"

SN_NODE_IMPLEMENT(SnAppearance, SnAppearanceNode)

SnAppearance::SnAppearance()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("material", material, SnFieldKindExposedField, kVrml97Field);
    r.field("texture", texture, SnFieldKindExposedField, kVrml97Field);
    r.field("textureTransform", textureTransform, SnFieldKindExposedField, kVrml97Field);
    r.field("fillProperties", fillProperties, SnFieldKindExposedField, kX3dOnlyField);
    r.field("lineProperties", lineProperties, SnFieldKindExposedField, kX3dOnlyField);
    r.field("shaders", shaders, SnFieldKindExposedField, kX3dOnlyField);
    addMetadataField(r);
    setFlags(interfaceFixed);
}

// Empty entries are skipped. The path element is updated before each descent, so that during the
// visit the path tells which field, and for shaders which index, led there. The answers of the
// single-node fields are dropped.
int SnAppearance::visitFields(GTraversal& t, GPathElement* here)
{
    SnSFNode* const singles[] = {&material, &texture, &textureTransform, &fillProperties,
                                 &lineProperties};
    for (SnSFNode* field : singles) {
        SnNode* node = field->getValue();
        if (!node)
            continue;
        if (here)
            here->field = field;
        node->Traverse(t);
    }
    int answer = 0;
    if (here)
        here->field = &shaders;
    for (int i = 0; i < shaders.getNum(); ++i) {
        if (SnNode* shader = shaders.get1(i)) {
            if (here)
                here->index = i;
            answer = shader->Traverse(t);
        }
    }
    return answer;
}

int SnAppearance::Do(GTraversal& t)
{
    SnAppearanceNode::Do(t);
    return visitFields(t, nullptr);
}

int SnAppearance::Do(GPathTraversal& t)
{
    // The element lives in this stack frame while it is linked into the path, so it has to be
    // unlinked before returning; an early return in between would leave the path pointing at a
    // dead frame.
    GPathElement here(this, t.currentPath);
    t.currentPath = &here;
    SnAppearanceNode::Do(static_cast<GTraversal&>(t));
    const int answer = visitFields(t, &here);
    t.currentPath = here.next;
    return answer;
}

int SnAppearance::Do(GglRenderTraversal& t)
{
    SnAppearanceNode::Do(t);
    return 1;
}

bool SnAppearance::checkKind(SnSFNode& field, SnNode* node, const char* className,
                             const char* message)
{
    if (SnIsKindOf(node, className))
        return true;
    // With the field emptied, the next check passes instead of reporting the same node again.
    field.set(nullptr, true);
    if (IBrowserContext* player = getBrowser())
        if (GReporter* reporter = player->GetReporter())
            reporter->Error("%s", message);
    return false;
}

bool SnAppearance::checkFieldKinds(GglRenderTraversal& t)
{
    if (!typeCheckPending)
        return true;
    struct Kind {
        SnSFNode* field;
        const char* className;
        const char* message;
    };
    // Every field is checked before any is used: a later step must never meet an unchecked node.
    const Kind kinds[] = {
        {&material, "SnMaterial", "Appearance: field material must contain a Material node"},
        {&texture, "SnTexture", "Appearance: field texture must contain a Texture node"},
        {&textureTransform, "SnTextureTransformNode",
         "Appearance: field textureTransform must contain a TextureTransform node"}};
    // The loop goes on after a wrong node, so one pass reports all of them. A field that is empty
    // or evaluates to null counts as right.
    bool allRight = true;
    for (const Kind& kind : kinds) {
        SnNode* node = kind.field->getValue() ? kind.field->getValue()->Eval(t) : nullptr;
        if (node && !checkKind(*kind.field, node, kind.className, kind.message))
            allRight = false;
    }
    return allRight;
}

int SnAppearance::Apply(GglRenderTraversal& t)
{
    // The texture is evaluated before its kind is checked, which works because applyWith uses it
    // only after checkFieldKinds has passed.
    return applyWith(t, texture.getValue() ? texture.getValue()->Eval(t) : nullptr, false);
}

int SnAppearance::Apply(GglRenderTraversal& t, SnTexture* fontTexture)
{
    return applyWith(t, fontTexture, true);
}

int SnAppearance::applyWith(GglRenderTraversal& t, SnNode* x, bool forText)
{
    GglRenderState* rs = t.renderState;
    if (rs) {
        // Programs left on by an earlier shape must not act on this one; applyShaders turns on
        // this appearance's own at the end.
        rs->SetVertexShaderOff();
        rs->SetFragmentShaderOff();
    }
    // typeCheckPending stays set on this return, so the next Apply checks again, now with the
    // wrong fields emptied.
    if (!checkFieldKinds(t))
        return -1;
    SnNode* m = material.getValue() ? material.getValue()->Eval(t) : nullptr;
    int flags = 0;
    if (m) {
        if (m == t.currentMaterial) {
            flags = t.materialFlags;
        } else {
            // A global alpha below 1 makes every material translucent.
            static_cast<SnMaterial*>(m)->getAlphaStatus(
                flags, !forText && rs && rs->GetGlobalAlpha() != 1);
            t.materialFlags = flags;
        }
        // A translucent shape is queued and drawn later; the appearance is applied then.
        if ((flags & SnMaterial::transparent) && t.transparencyDeferral > 0) {
            t.currentMaterial = m;
            return 0;
        }
    }
    // Texture.
    bool changed = false;
    int textureFlags = 0;
    if (!t.texturesOn && !forText) {
        // Only the texture transform below is still handled.
    } else if (x == t.currentTexture) {
        textureFlags = t.textureFlags;
        // Even an unchanged texture asks for the material step below, since the flags given to the
        // material depend on the texture.
        changed = true;
        if (x && rs && rs->texturing[rs->CurrentUnit()] &&
            !((static_cast<SnTexture*>(x)->getStatusFlags() | textureFlags) & SnTexture::greyFlag))
            flags |= SnMaterial::whiteDiffuse;
    } else {
        textureFlags = SnTexture::BindForAppearance(t, static_cast<SnTexture*>(x));
        if (textureFlags > 0 && !(textureFlags & SnTexture::applyGrey))
            flags |= SnMaterial::whiteDiffuse;
        changed = true;
    }
    // Texture transform; a texture that sets up its own stages sets its own transforms too.
    if (!(textureFlags & SnTexture::applyOwnStages) &&
        (textureTransform.getValue() != t.currentTextureTransform ||
         (textureFlags & SnTexture::applyMatrix))) {
        SnNode* y = textureTransform.getValue() ? textureTransform.getValue()->Eval(t) : nullptr;
        if (y) {
            auto* transform = static_cast<SnTextureTransformNode*>(y);
            if (textureFlags & SnTexture::applyMatrix) {
                transform->Apply(t, t.textureBaseMatrix);
                // The matrix just loaded also depends on this texture's base matrix, so the
                // transform node is not recorded as current; a later appearance with the same node
                // must not take it as already loaded.
                t.currentTextureTransform = GglRenderTraversal::NotApplied();
            } else {
                transform->Apply(t);
                t.currentTextureTransform = y;
            }
        } else if (rs) {
            if (textureFlags & SnTexture::applyMatrix) {
                rs->SetTextureMatrix(t.textureBaseMatrix);
                t.currentTextureTransform = GglRenderTraversal::NotApplied();
            } else {
                rs->SetTextureMatrixIdentity();
                t.currentTextureTransform = nullptr;
            }
        }
    }
    // With texturing on, or for text, this holds whenever there is a render state. The load is
    // left out only when texturing is off and the material is still the current one.
    if (rs && (changed || forText || m != t.currentMaterial)) {
        // A texture that failed to bind leaves a material-less shape lit grey, not unlit white.
        if (!m && x && !rs->texturing[rs->CurrentUnit()])
            m = t.playerNodes[GTraversal::defaultMaterialNode];
        // The player's default material has not been through checkFieldKinds, and the cast below
        // needs an SnMaterial; anything else is drawn as if there were no material.
        if (m && !m->IsA(SnMaterial::info))
            m = nullptr;
        applyMaterial(t, *rs, static_cast<SnMaterial*>(m), flags);
    }
    // This field is not covered by checkFieldKinds, so its class is tested here; a node of another
    // kind is ignored and stays in the field.
    if (SnNode* lines = lineProperties.getValue() ? lineProperties.getValue()->Eval(t) : nullptr)
        if (lines->IsA(SnLineProperties::info))
            static_cast<SnLineProperties*>(lines)->Apply(t, false);
    if (forText) {
        t.appearanceApplied = true;
        typeCheckPending = false;
        return 0;
    }
    const int answer = applyShaders(t, rs);
    t.appearanceApplied = true;
    typeCheckPending = false;
    return answer;
}

int SnAppearance::applyShaders(GglRenderTraversal& t, GglRenderState* rs)
{
    // Saved because trying a shader clears the unlit bit. If two shaders answer -1 and 0, the loop
    // stops at the second and these flags are put back for fixed-function drawing; with -1 and 1
    // the second shader stays on and the bit stays cleared. If every shader fails, the last
    // negative answer is returned. Entries without a shader role are passed over, and if no others
    // exist the state is not touched.
    const int fixedFlags = t.materialFlags;
    int answer = 0;
    bool tried = false;
    for (int i = 0; i < shaders.getNum(); ++i) {
        SnNode* entry = shaders.get1(i) ? shaders.get1(i)->Eval(t) : nullptr;
        GShaderRole* shader = entry ? RoleOf<GShaderRole>(entry) : nullptr;
        if (!shader)
            continue;
        // Shaders light every material themselves.
        if (rs)
            rs->SetLitMaterial(true);
        t.materialFlags &= ~SnMaterial::unlit;
        tried = true;
        answer = shader->ApplyShader(t);
        // In use, or still loading (fixed-function until it is ready); a shader that cannot be
        // used gives way to the next one.
        if (answer >= 0)
            break;
    }
    if (tried && answer <= 0) {
        // Drawn fixed-function: the material as it was loaded.
        if (rs) {
            rs->SetShaderOff();
            rs->SetLitMaterial(!(fixedFlags & SnMaterial::unlit));
        }
        t.materialFlags = fixedFlags;
    }
    return answer;
}

void SnAppearance::applyMaterial(GglRenderTraversal& t, GglRenderState& rs, SnMaterial* m,
                                 int flags)
{
    t.currentMaterial = m;
    if (!m) {
        // Without a material geometry is drawn unlit and white.
        flags |= SnMaterial::unlit | SnMaterial::whiteDiffuse;
        rs.SetCurrentColor(1, 1, 1, 1);
        // Without a material only the texture can bring translucency, so its transparent bit
        // decides about blending.
        if (t.textureFlags & SnMaterial::transparent)
            rs.SetBlendFromMaterial(true);
        else
            rs.SetMaterialAlphaOff();
    } else {
        if (t.unlitLines)
            flags |= SnMaterial::unlit | SnMaterial::givenColor;
        else if (m->ComputeIsEmissiveColorOnly())
            flags |= SnMaterial::unlit;
        const Point3<float>& e = m->emissiveColor.getValue();
        // Alpha is the opposite of transparency: 0.25 gives 0.75.
        rs.SetCurrentColor(e.x, e.y, e.z, 1 - m->transparency.getValue());
        // The clamp keeps the index below kMaxTextureUnits. Where that unit is not texturing,
        // whiteDiffuse is withheld from the material, as no texture is there to supply the colour.
        const unsigned unit =
            std::min<unsigned>(rs.currentTexUnit, GRenderState::kMaxTextureUnits - 1);
        const int offered = rs.texturing[unit] ? flags : flags & ~SnMaterial::whiteDiffuse;
        flags |= m->Apply(t, offered, t.textureFlags);
    }
    rs.SetLitMaterial(!(flags & SnMaterial::unlit));
    // The next appearance with the same material starts from these flags, and applyShaders saves
    // and restores them.
    t.materialFlags = flags;
}

int SnAppearance::addChild(SnNode* child)
{
    if (!child)
        return 0;
    SnSFNode* field = nullptr;
    if (child->IsA(SnMaterial::info))
        field = &material;
    else if (SnIsKindOf(child, "SnTexture"))
        field = &texture;
    else if (SnIsKindOf(child, "SnTextureTransformNode"))
        field = &textureTransform;
    else if (SnIsKindOf(child, "SnLineProperties"))
        field = &lineProperties;
    // A single-node field gives up the node it held, while shaders collects. A refused child
    // returns before typeCheckPending is set, since no field has changed.
    if (field) {
        field->set(child, true);
    } else if (SnIsKindOf(child, "SnShaderNode")) {
        shaders.add(child);
    } else {
        return SnAppearanceNode::addChild(child);
    }
    typeCheckPending = true;
    return 1;
}

int SnAppearance::checkForDefaultValues(int)
{
    for (SnSFNode* field :
         {&material, &texture, &textureTransform, &fillProperties, &lineProperties})
        if (!field->getValue())
            field->setDefault(true);
    return 0;
}

int SnAppearance::OnFieldChanged(SnField*)
{
    OnChanged();
    return 1;
}

int SnAppearance::OnChanged()
{
    typeCheckPending = true;
    setRedraw();
    return SnAppearanceNode::OnChanged();
}

int SnAppearance::OnChildChanged(SnNode* child)
{
    // The fields still hold the same nodes, so unlike OnChanged this does not ask for a new kind
    // check.
    setRedraw();
    return SnAppearanceNode::OnChildChanged(child);
}
