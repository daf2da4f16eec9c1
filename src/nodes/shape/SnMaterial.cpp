/*
 * Classifies a material as transparent, invisible or emissive only, and loads it into the render
 * state. LoadForWalk settles unlit drawing first and then calls Apply, which reuses the render
 * state's object behind handle while nothing has changed. Changes set changedMark and an Apply
 * that gets to its end clears it; the emissive only answer has its own cache, dropped when a field
 * changes.
 */
#include "nodes/shape/SnMaterial.h"

#include <algorithm>

#include "nodes/shape/ShapeFieldFlags.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnMaterial, SnAttribute)

namespace {

// Shared by the constructor and checkForDefaultValues, so the values a new node starts with and
// those marked as default stay the same.
const float kAmbientIntensity = 0.2f;
const Point3<float> kDiffuseColor(0.8f, 0.8f, 0.8f);
const float kShininess = 0.2f;
const Point3<float> kBlack(0, 0, 0);
// The texture answer of a multitexture whose stages take the material's specular colour.
constexpr int kSpecularInStages = 0x200;

template <class Field, class Value> void markIfDefault(Field& field, const Value& value)
{
    // A differing value leaves the field's default mark as it was; nothing is cleared here.
    if (field.getValue() == value)
        field.setDefault(true);
}

}  // namespace

SnMaterial::SnMaterial()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    ambientIntensity.editValue() = kAmbientIntensity;
    diffuseColor.editValue() = kDiffuseColor;
    shininess.editValue() = kShininess;
    r.field("ambientIntensity", ambientIntensity, SnFieldKindExposedField, kVrml97Field);
    r.field("diffuseColor", diffuseColor, SnFieldKindExposedField, kVrml97Field);
    r.field("emissiveColor", emissiveColor, SnFieldKindExposedField, kVrml97Field);
    r.field("shininess", shininess, SnFieldKindExposedField, kVrml97Field);
    r.field("specularColor", specularColor, SnFieldKindExposedField, kVrml97Field);
    r.field("transparency", transparency, SnFieldKindExposedField, kVrml97Field);
    addMetadataField(r);
    setFlags(interfaceFixed);
}

bool SnMaterial::getAlphaStatus(int& flags) const
{
    const float t = transparency.getValue();
    // The negated test makes a NaN transparency count as opaque.
    if (!(t > 0))
        return false;
    flags |= transparent;
    if (double(t) >= 0.999)
        flags |= invisible;
    return true;
}

bool SnMaterial::getAlphaStatus(int& flags, bool force) const
{
    if (getAlphaStatus(flags))
        return true;
    if (!force)
        return false;
    flags |= transparent;
    return true;
}

bool SnMaterial::ComputeIsEmissiveColorOnly()
{
    if (emissiveOnly < 0) {
        const Point3<float>& e = emissiveColor.getValue();
        // A nearly white emissive colour is enough whatever the other colours are. The dark case
        // does not look at the emissive colour, so an all black material counts as well.
        const bool bright = e.x >= 0.99f && e.y >= 0.99f && e.z >= 0.99f;
        const bool dark = diffuseColor.getValue() == kBlack && specularColor.getValue() == kBlack;
        emissiveOnly = (bright || dark) ? 1 : 0;
    }
    return emissiveOnly == 1;
}

int SnMaterial::checkForDefaultValues(int)
{
    markIfDefault(ambientIntensity, kAmbientIntensity);
    markIfDefault(diffuseColor, kDiffuseColor);
    markIfDefault(emissiveColor, kBlack);
    markIfDefault(shininess, kShininess);
    markIfDefault(specularColor, kBlack);
    markIfDefault(transparency, 0.0f);
    return 0;
}

int SnMaterial::OnFieldChanged(SnField* field)
{
    emissiveOnly = -1;
    changedMark = true;
    return SnAttribute::OnFieldChanged(field);
}

int SnMaterial::OnChanged()
{
    changedMark = true;
    return SnAttribute::OnChanged();  // redraw, then the owners
}

int SnMaterial::LoadForWalk(GglRenderTraversal& t, int flags)
{
    // The traversal must have a render state here, since it is used before Apply tests for one.
    GglRenderState& rs = *t.renderState;
    if (ComputeIsEmissiveColorOnly()) {
        flags |= unlit;
        const Point3<float>& e = emissiveColor.getValue();
        rs.SetCurrentColor(e.x, e.y, e.z, 1 - transparency.getValue());
    }
    // Without texturing on the current unit Apply is not offered whiteDiffuse and works with the
    // real diffuse colour. A whiteDiffuse from the caller still comes back, because flags is
    // combined with the answer.
    const int offered = rs.texturing[rs.CurrentUnit()] ? flags : flags & ~whiteDiffuse;
    return flags | Apply(t, offered, 0);
}

int SnMaterial::Apply(GglRenderTraversal& t, int flags, int options)
{
    GglRenderState* rs = t.renderState;
    if (!rs)
        return flags;
    int result = flags;
    float alpha = 1;
    if (transparency.getValue() > 0) {
        result |= transparent;
        alpha = 1 - transparency.getValue();
        // A transparency of 0.9995 leaves an alpha of 0.0005 and ends here. changedMark keeps its
        // value, so a pending change is still loaded by the next visible Apply.
        if (!(alpha > 0.001f))
            return flags | transparent | invisible;
        rs->SetMaterialAlpha(alpha);
        t.materialFlags = result;
        // Translucent pixels must pass an alpha test that a texture set up.
        if (rs->alphaTest && rs->alphaRef > 0)
            rs->SetAlphaFunc(rs->alphaFunc, 0);
    }
    const bool white = (flags & whiteDiffuse) != 0;
    const Point3<float>& diffuse = diffuseColor.getValue();
    const Point3<float>& emissive = emissiveColor.getValue();
    // changedMark is tested first so that an outdated object is not reused. If the render state
    // accepts the handle, just the current colour remains to be set; a given colour skips this
    // path and lands in the unlit branch.
    if (!changedMark && !(flags & givenColor) && rs->SetMaterial(handle, white)) {
        if (white)
            result |= whiteDiffuse;
        const Point3<float>& c = white ? Point3<float>(1, 1, 1)
            : (flags & unlit)          ? emissive
                                       : diffuse;
        rs->SetCurrentColor(c.x, c.y, c.z, alpha);
    } else if ((flags & (unlit | givenColor)) || rs->unlitDrawing) {
        Point3<float> c = emissive;
        // Without a given colour the brighter value wins per component: diffuse (0.8, 0.8, 0.8)
        // with emissive (1, 0, 0) draws as (1, 0.8, 0.8).
        if (!(flags & givenColor))
            for (int i = 0; i < 3; ++i)
                c[i] = std::max(diffuse[i], emissive[i]);
        rs->SetMaterial(handle, RGBAColor(c.x, c.y, c.z, alpha));
        result |= unlit;
    } else {
        // Ambient is a share of diffuse, 0.8 * 0.2 = 0.16 with the defaults. Shininess is scaled
        // to an exponent of up to 128, so 0.2 becomes 25.6.
        Point3<float> ambient = diffuse * ambientIntensity.getValue();
        Point3<float> d = diffuse, s = specularColor.getValue(), e = emissive;
        rs->SetMaterial(handle, &ambient.x, &d.x, &s.x, &e.x, alpha, 128 * shininess.getValue(),
                        white);
    }
    // A translucent material has set its alpha above. An opaque one keeps blending on when the
    // texture's options ask for it, else it turns the material alpha off so that none stays from
    // an earlier shape.
    if (!(result & transparent)) {
        if (options & transparent)
            rs->SetBlendFromMaterial(true);
        else
            rs->SetMaterialAlphaOff();
    }
    rs->SetLitMaterial(!(result & (unlit | givenColor)));
    // The specular light is added after texturing unless the stages take it in; the next
    // material without such stages has it added again, so the setting does not leak.
    rs->SetSeparateSpecular(!(options & kSpecularInStages));
    // A line drawn next resets the style that another shape's line properties left behind.
    SnNode* defaultLines = t.playerNodes[GTraversal::defaultLinePropertiesNode];
    if (t.currentLineProperties != defaultLines) {
        t.currentLineProperties = defaultLines;
        t.linePropertiesApplied = false;
    }
    changedMark = false;
    return result;
}
