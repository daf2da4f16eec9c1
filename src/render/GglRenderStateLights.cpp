// Lights, materials, colours and fog of the OpenGL render state. Lights are OpenGL lights
// numbered by the caller's index; no light or material objects are cached.

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/GglEnums.h"
#include "render/GglRenderState.h"

namespace {

// The gap between 1 and the next float, about 0.00000012. It serves below as the smallest exponent
// and the smallest cut-off angle in degrees.
constexpr float kFloatEpsilon = std::numeric_limits<float>::epsilon();

// Spot exponent from the beam width: the light falls to half at the beam's edge. At pi/2 and
// above the cosine has no logarithm; such a beam is as wide as it gets, so the smallest exponent.
float SpotExponent(float beamWidth)
{
    double c = std::cos(double(beamWidth));
    // Written as a negated test so that a NaN width, whose cosine is NaN, also leaves here.
    if (!(c > 0.0))
        return kFloatEpsilon;
    // Both logarithms are negative for a cosine between 0 and 1, so the quotient is positive. A
    // width of 0.5 radians has cosine 0.878 with logarithm -0.131, and -0.347 / -0.131 gives about
    // 2.65.
    float e = float(0.5 * std::log(0.5) / std::log(c));
    // OpenGL refuses an exponent above 128. Narrow beams reach that soon: 0.05 radians works out
    // at about 277 and is held at 128.
    if (e > 128.0f)
        return 128.0f;
    return std::isnan(e) ? kFloatEpsilon : std::max(e, kFloatEpsilon);
}

float SpotCutOff(float cutOffAngle)
{
    // Computed in double and then rounded, so a float holding pi/2, which is slightly too large,
    // still comes out as 90 and passes the test below.
    float degrees = float(cutOffAngle * 180.0 / M_PI);
    // The negated comparison sends zero, negative and NaN angles to 180 alike.
    if (!(degrees >= kFloatEpsilon) || degrees > 90.0f)
        return 180.0f;
    return degrees;
}

}  // namespace

// Light positions and directions are given in world space: OpenGL places them by the modelview
// matrix current at the call, which must be the view alone, whatever model matrix the last shape
// left loaded.
void GglRenderState::PlaceLight(unsigned light, const float* position, const float* direction)
{
    // The push and pop hand the shape's matrix back untouched. The view loaded between them is the
    // one SetCamera last stored, so a light placed before SetCamera is fixed by the previous
    // camera.
    glPushMatrix();
    glLoadMatrixf(modelViewMatrix);
    glLightfv(light, GL_POSITION, position);
    if (direction)
        glLightfv(light, GL_SPOT_DIRECTION, direction);
    glPopMatrix();
}

int GglRenderState::SetAmbientColor(const RGBAColor& color)
{
    ambientColor = color;
    // This is the scene's own ambient light, added whichever lights are on. Neither colorFactors
    // nor globalAlpha is applied to it, unlike the material colours.
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambientColor.data());
    return 1;
}

// ---- Lights ----

int GglRenderState::SetDirectionalLight(GLightHandle&, int index, float ambientIntensity,
                                        float intensity, const float* color,
                                        const Point3<float>& direction)
{
    // An index beyond the driver's lights would name some other OpenGL state.
    if (index < 0 || index >= maxLights)
        return RejectValue("light index", index);
    if (!color)
        return 0;
    GLenum light = GL_LIGHT0 + GLenum(index);
    const GLfloat ambient[4] = {ambientIntensity * color[0], ambientIntensity * color[1],
                                ambientIntensity * color[2], 1};
    const GLfloat diffuse[4] = {intensity * color[0], intensity * color[1], intensity * color[2],
                                1};
    // With a fourth component of 0 OpenGL reads this as the direction towards the source, hence
    // the signs: light travelling down, (0, -1, 0), is sent as (0, 1, 0, 0).
    const GLfloat position[4] = {-direction.x, -direction.y, -direction.z, 0};
    glLightfv(light, GL_AMBIENT, ambient);
    glLightfv(light, GL_DIFFUSE, diffuse);
    glLightfv(light, GL_SPECULAR, diffuse);
    PlaceLight(light, position, nullptr);
    // The same index may have held a spot light before, and its exponent and cone would otherwise
    // remain. Attenuation can stay, since OpenGL ignores it for directional lights.
    glLightf(light, GL_SPOT_EXPONENT, 0.0f);
    glLightf(light, GL_SPOT_CUTOFF, 180.0f);
    Enable(light, true);
    NoteEnabledLight(index);
    return 1;
}

int GglRenderState::SetSpotLight(GLightHandle&, int index, float ambientIntensity, float intensity,
                                 const float* color, const Point3<float>& location,
                                 const Point3<float>& direction, float, const float* attenuation,
                                 float beamWidth, float cutOffAngle)
{
    if (index < 0 || index >= maxLights)
        return RejectValue("light index", index);
    if (!color || !attenuation)
        return 0;
    GLenum light = GL_LIGHT0 + GLenum(index);
    // Off while its values change, and on again only once the position, cone and attenuation are
    // all in place.
    Enable(light, false);
    const GLfloat diffuse[4] = {intensity * color[0], intensity * color[1], intensity * color[2],
                                1};
    const GLfloat ambient[4] = {ambientIntensity * color[0], ambientIntensity * color[1],
                                ambientIntensity * color[2], 1};
    glLightfv(light, GL_DIFFUSE, diffuse);
    glLightfv(light, GL_SPECULAR, diffuse);
    glLightfv(light, GL_AMBIENT, ambient);
    // OpenGL divides by the sum of these terms, so three zeros would divide by zero. They are read
    // as no fall-off and sent as 1, 0, 0.
    bool none = attenuation[0] == 0 && attenuation[1] == 0 && attenuation[2] == 0;
    glLightf(light, GL_CONSTANT_ATTENUATION, none ? 1.0f : attenuation[0]);
    glLightf(light, GL_LINEAR_ATTENUATION, none ? 0.0f : attenuation[1]);
    glLightf(light, GL_QUADRATIC_ATTENUATION, none ? 0.0f : attenuation[2]);
    // A fourth component of 1 makes this a point in space. The spot direction goes out as given,
    // without the sign change a directional light needs.
    const GLfloat position[4] = {location.x, location.y, location.z, 1};
    const GLfloat spot[3] = {direction.x, direction.y, direction.z};
    PlaceLight(light, position, spot);
    glLightf(light, GL_SPOT_EXPONENT, SpotExponent(beamWidth));
    glLightf(light, GL_SPOT_CUTOFF, SpotCutOff(cutOffAngle));
    Enable(light, true);
    NoteEnabledLight(index);
    return 1;
}

// Switches the light on with whatever values its index was last given; the handle is not
// consulted.
int GglRenderState::EnableLight(int index, GLightHandle&)
{
    if (index < 0 || index >= maxLights)
        return RejectValue("light index", index);
    Enable(GL_LIGHT0 + GLenum(index), true);
    NoteEnabledLight(index);
    return 1;
}

// Leaves maxLightIndex alone. If it is then too high, SetMaxLight merely turns off a light that is
// already off.
int GglRenderState::DisableLight(int index)
{
    if (index < 0 || index >= maxLights)
        return RejectValue("light index", index);
    Enable(GL_LIGHT0 + GLenum(index), false);
    return 1;
}

// The highest enabled index follows every light switched on, so that SetMaxLight also turns off
// lights enabled since its last call.
void GglRenderState::NoteEnabledLight(int index)
{
    maxLightIndex = std::max(maxLightIndex, index);
}

// n is the highest index that stays on, not a count: with lights up to 5 noted, n = 2 turns off 3,
// 4 and 5, and -1 turns off all of them.
int GglRenderState::SetMaxLight(int n)
{
    // The stored index may lie beyond the driver's lights, because n is recorded below without a
    // check.
    int last = std::min(maxLightIndex, maxLights - 1);
    for (int i = std::max(n + 1, 0); i <= last; ++i)
        Enable(GL_LIGHT0 + GLenum(i), false);
    maxLightIndex = n;
    return 1;
}

// ---- Materials and colour ----

int GglRenderState::SetMaterial(GMaterialHandle&, float* ambient, float* diffuse, float* specular,
                                float* emissive, float alpha, float shininess, bool whiteDiffuse)
{
    // The diffuse colour may be null only when white is asked for. Nothing has been sent yet, so a
    // refusal keeps the previous material whole.
    if (!ambient || !specular || !emissive || (!diffuse && !whiteDiffuse))
        return 0;
    float a = alpha * globalAlpha;
    // Reads three components and never a fourth, since all the colours share one alpha: 0.5 under
    // a globalAlpha of 0.5 gives 0.25. The factor picks ambient 0, diffuse 1, specular 2 or
    // emissive 3.
    auto rgba = [this, a](const float* c, int factor) {
        const RGBAColor& f = colorFactors[factor];
        return RGBAColor(c[0] * f.r, c[1] * f.g, c[2] * f.b, a);
    };
    static const float kWhite[3] = {1, 1, 1};
    RGBAColor d = rgba(whiteDiffuse ? kWhite : diffuse, 1);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, d.data());
    currentColor = d;
    // The plain colour is kept equal to the diffuse one, so geometry drawn without lighting has
    // the same colour.
    glColor4fv(d.data());
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, rgba(ambient, 0).data());
    const RGBAColor s = rgba(specular, 2);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, s.data());
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, rgba(emissive, 3).data());
    // OpenGL refuses shininess outside 0..128 and would keep the previous material's.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(shininess, 0.0f, 128.0f));
    NoteMaterialSpecular(s.data());
    return 1;
}

// Changes the diffuse colour and alpha only; ambient, specular, emission and shininess stay as the
// last full material set them.
int GglRenderState::SetMaterial(GMaterialHandle&, const RGBAColor& color)
{
    return SetColor(color);
}

int GglRenderState::SetColor(const RGBAColor& c)
{
    // The diffuse factor, so a colour set here is scaled just as in SetMaterial.
    const RGBAColor& f = colorFactors[1];
    currentColor = RGBAColor(c.r * f.r, c.g * f.g, c.b * f.b, c.a * globalAlpha);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, currentColor.data());
    glColor4fv(currentColor.data());
    return 1;
}

int GglRenderState::SetCurrentColor(const RGBAColor& c)
{
    SetColor(c);
    // SetColor does not record the alpha, so it is done here. Blending is not switched, which is
    // left to SetMaterialAlpha.
    materialAlpha = c.a * globalAlpha;
    return 1;
}

int GglRenderState::SetCurrentColor(float r, float g, float b, float a)
{
    return SetCurrentColor(RGBAColor(r, g, b, a));
}

int GglRenderState::SetMaterialAlpha(float alpha)
{
    materialAlpha = alpha * globalAlpha;
    // The product decides: an opaque material still blends when globalAlpha is 0.5.
    return SetBlendFromMaterial(materialAlpha < 1.0f);
}

int GglRenderState::SetMaterialAlphaOff()
{
    // The material's own alpha now counts as 1, which leaves the global one.
    materialAlpha = globalAlpha;
    if (blendSavedForMaterial && globalAlpha >= 1.0f)
        SetBlendFromMaterial(false);
    return 1;
}

int GglRenderState::SetBlendFromMaterial(bool on)
{
    // Must be read before blend is overwritten below. SetBlend runs only when the setting really
    // changes.
    blendSavedForMaterial = blend;
    if (on != blend) {
        blend = on;
        SetBlend();
    }
    return 1;
}

// ---- Fog ----

bool GglRenderState::FogSettings::operator==(const FogSettings& o) const
{
    // Numbers are compared exactly, so the smallest difference counts as a change and causes the
    // settings to be sent again.
    return configured == o.configured && radial == o.radial &&
        colorFromBackground == o.colorFromBackground && mode == o.mode && start == o.start &&
        end == o.end && density == o.density && color == o.color;
}

GglRenderState::FogSettings GglRenderState::GetFogSettings() const
{
    FogSettings f;
    f.configured = fogConfigured;
    f.radial = radialFog;
    f.colorFromBackground = fogColorFromBackground;
    f.mode = fogMode;
    f.start = fogStart;
    f.end = fogEnd;
    f.density = fogDensity;
    f.color = fogColor;
    return f;
}

void GglRenderState::RestoreFogSettings(const FogSettings& f)
{
    // A snapshot taken before fog was ever set holds nothing to restore, and an equal one would
    // only repeat what OpenGL already has. Whether fog is on is not part of a snapshot and is not
    // changed here.
    if (!f.configured || f == GetFogSettings())
        return;
    fogColorFromBackground = f.colorFromBackground;
    fogColor = f.color;
    fogMode = f.mode;
    fogStart = f.start;
    fogEnd = f.end;
    fogDensity = f.density;
    radialFog = f.radial;
    SendFogParameters();
}

// Sends what the members hold, so callers must store all their values first.
void GglRenderState::SendFogParameters()
{
    glFogi(GL_FOG_MODE, GLint(fogMode));
    glFogf(GL_FOG_DENSITY, fogDensity);
    glFogf(GL_FOG_START, fogStart);
    glFogf(GL_FOG_END, fogEnd);
    if (!fogColorFromBackground)
        glFogfv(GL_FOG_COLOR, fogColor.data());
    // The distance mode is known only to drivers with the extension. Radial fog measures the
    // straight distance to the eye, the other mode the depth in front of it.
    if (hasFogDistance) {
        fogDistanceMode = radialFog ? GL_EYE_RADIAL_NV : GL_EYE_PLANE_ABSOLUTE_NV;
        glFogi(GL_FOG_DISTANCE_MODE_NV, GLint(fogDistanceMode));
    }
}

int GglRenderState::SetFog(const char* mode, bool colorFromBackground, const float* color,
                           float start, float end, float density, bool radial)
{
    GLenum glMode = GLFogModeByName(mode);
    // An unknown fog type keeps the mode in use rather than sending OpenGL an invalid one.
    if (glMode == 0) {
        RejectName("fog type", mode);
        glMode = fogMode;
    }
    fogColorFromBackground = colorFromBackground;
    // A null colour keeps the one stored before.
    if (color)
        fogColor = RGBAColor(color[0], color[1], color[2], 1);
    fogMode = glMode;
    fogStart = start;
    fogEnd = end;
    fogDensity = density;
    // From here on GetFogSettings gives snapshots that RestoreFogSettings will accept.
    fogConfigured = true;
    radialFog = radial;
    Enable(GL_FOG, true);
    SendFogParameters();
    glHint(GL_FOG_HINT, fogHint);
    fogOn = true;
    return 1;
}
