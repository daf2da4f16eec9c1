/*
 * Holds the core of the OpenGL render state: start-up and shutdown, resending the stored state,
 * and the viewport, buffer and clear calls. The constructor fills the function table, after which
 * the setters read stored members and send them to OpenGL. SetContextAll runs many of these
 * setters together, for use when OpenGL no longer holds what the members say. Some values are
 * cached as last sent, such as the specular light model, so code that changes OpenGL directly must
 * force a resend. Window size, render size and buffer mode together decide the viewport and how
 * CopyToFrontBuffer scales the image.
 */
#include "render/GglRenderState.h"

#include <algorithm>

#include "render/GglEnums.h"
#include "render/GglTexture.h"

namespace {

// Do-nothing substitutes so that callers may use these entry points unconditionally.
void APIENTRY dummy_glActiveTexture(GLenum) { }
void APIENTRY dummy_glClientActiveTexture(GLenum) { }
void APIENTRY dummy_glMultiTexCoord2fv(GLenum, const GLfloat*) { }
void APIENTRY dummy_glDrawRangeElementsEXT(GLenum, GLuint, GLuint, GLsizei, GLenum, const void*) { }

}  // namespace

GglRenderState::GglRenderState()
{
    procLookup = &GNSGLGetProcAddress;
    GOpenGLCalls::Clear();
    hasTexGen = true;
    // textureTarget has no initialiser in the class, so it is filled here before SetTexturing or
    // SetContextAll can pass an entry to OpenGL.
    std::fill(std::begin(textureTarget), std::end(textureTarget), GLenum(GL_TEXTURE_2D));

    gluErrorString = &::gluErrorString;
    gluNewTess = &::gluNewTess;
    gluDeleteTess = &::gluDeleteTess;
    gluTessCallback = &::gluTessCallback;
    gluTessBeginContour = &::gluTessBeginContour;
    gluTessVertex = &::gluTessVertex;
    gluTessEndContour = &::gluTessEndContour;
    gluTessNormal = &::gluTessNormal;
    gluScaleImage = &::gluScaleImage;
    gluBuild2DMipmaps = &::gluBuild2DMipmaps;
    gluBeginPolygon = &::gluBeginPolygon;
    gluEndPolygon = &::gluEndPolygon;

    // With these in place, calls such as glActiveTextureARB in SetContextAll need no null check
    // and do nothing until a real function is stored.
    glActiveTextureARB = &dummy_glActiveTexture;
    glClientActiveTextureARB = &dummy_glClientActiveTexture;
    glMultiTexCoord2fvARB = &dummy_glMultiTexCoord2fv;
    // Takes the two-coordinate substitute because both functions have the same signature.
    glMultiTexCoord3fvARB = &dummy_glMultiTexCoord2fv;
    drawRangeElementsEXT = &dummy_glDrawRangeElementsEXT;

    LoadGL();
    CreateTessellator();
}

// Textures, shaders and the query are deleted while the function table is still filled; the table
// is cleared last. glFlush is sent only after LoadGL has run.
GglRenderState::~GglRenderState()
{
    DeleteTextures();
    DeleteShaders();
    DeleteOcclusionQuery();
    if (tessellator)
        gluDeleteTess(tessellator);
    tessellator = nullptr;
    if (glLoadedForDevice)
        glFlush();
    GOpenGLCalls::Clear();
}

int GglRenderState::LoadGL()
{
// The included list expands to one assignment per entry point. The "::" picks the global OpenGL
// function, since the bare name would mean the table member being set.
#define GL_CORE11(name) this->name = &::name;
#include "render/GOpenGLEntryPoints.inc"
#undef GL_CORE11
    // Copied from the table, so this must follow the include. Enable picks slot 0 to disable and
    // slot 1 to enable; replacing glEnable in the table later would not change what Enable calls.
    enableTable[0] = glDisable;
    enableTable[1] = glEnable;
    glLoaded = true;
    glLoadedForDevice = true;
    return 1;
}

// Compares addresses with the substitute, so it answers true until a real function has replaced
// it.
bool GglRenderState::IsDummyDrawRange() const
{
    return drawRangeElementsEXT == &dummy_glDrawRangeElementsEXT;
}

bool GglRenderState::IsDummyActiveTexture() const
{
    return glActiveTextureARB == &dummy_glActiveTexture;
}

void GglRenderState::ResetDrawRange()
{
    drawRangeElementsEXT = &dummy_glDrawRangeElementsEXT;
}

// Texture units and the shader are switched off before the sweeps, so that no program is still in
// use when unreferenced ones are deleted. glFinish then waits until OpenGL has carried out the
// work.
int GglRenderState::Term()
{
    SetMaxTexUnit(0);
    SetShaderOff();
    ReleaseTextures(true);
    DeleteUnusedTextures();
    DeleteUnusedShader();
    glFlush();
    glFinish();
    return 1;
}

int GglRenderState::SetState()
{
    return SetContextAll();
}

int GglRenderState::SetContextAll()
{
    // Depth.
    SetZBuffer();
    glDepthFunc(GLCompareFunc(depthFunc));
    SetZWrite();

    // Points and lines.
    glPointSize(pointSize);
    glLineWidth(lineWidth);
    if (lineStipple) {
        glLineStipple(lineStippleFactor, lineStipplePattern);
        Enable(GL_LINE_STIPPLE, true);
    } else {
        Enable(GL_LINE_STIPPLE, false);
    }

    // Lighting and material.
    SetNormalize();
    SetLighting();
    SetLightModel();
    SetTwoSidedLighting();
    // Forces a resend, since the cached light model values may not match a new context.
    // SetMaterial follows and sends again only if the material's specular colour turns from black
    // to non-black or back.
    ApplySpecularModel(true);
    SetMaterial();

    glClearColor(backgroundColor.r, backgroundColor.g, backgroundColor.b, backgroundColor.a);

    // Fog.
    if (fogConfigured) {
        fogOn = true;
        if (fogColorFromBackground)
            fogColor = backgroundColor;
        Enable(GL_FOG, true);
        glFogi(GL_FOG_MODE, GLint(fogMode));
        glFogf(GL_FOG_DENSITY, fogDensity);
        glFogf(GL_FOG_START, fogStart);
        glFogf(GL_FOG_END, fogEnd);
        // A fog colour that follows the background is sent too: OpenGL would keep a stale one.
        glFogfv(GL_FOG_COLOR, fogColor.data());
        glHint(GL_FOG_HINT, fogHint);
        // The distance mode belongs to an NV extension and would raise an OpenGL error on a driver
        // without it.
        if (hasFogDistance)
            glFogi(GL_FOG_DISTANCE_MODE_NV,
                   radialFog ? GL_EYE_RADIAL_NV : GL_EYE_PLANE_ABSOLUTE_NV);
    } else if (fogOn) {
        fogOn = false;
        SetFogEnable();
    }

    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambientColor.data());
    SetLocalColors();

    Enable(GL_CULL_FACE, backfaceCulling);
    SendFrontFace(true);

    // Texture units.
    unsigned inUse = std::min<unsigned>(texUnitsInUse, kMaxTextureUnits);
    for (unsigned unit = 0; unit < inUse; ++unit) {
        glActiveTextureARB(GL_TEXTURE0 + unit);
        if (texturing[unit]) {
            if (boundTexture[unit])
                glBindTexture(textureTarget[unit],
                              static_cast<const GglTexture*>(boundTexture[unit])->name);
            Enable(textureTarget[unit], true);
        }
    }
    glMatrixMode(GL_TEXTURE);
    // At least unit 0 is reset even when maxTexUnits is still 0, and the upper bound keeps the
    // index inside textureMatrixIdentity.
    int available = std::clamp<int>(maxTexUnits, 1, kMaxTextureUnits);
    for (int unit = 0; unit < available; ++unit) {
        glActiveTextureARB(GL_TEXTURE0 + unit);
        textureMatrixIdentity[unit] = true;
        glLoadIdentity();
    }
    glMatrixMode(GL_MODELVIEW);
    // The loops above moved the active unit, so the current one is selected again, held to the
    // last table entry if the stored number is larger.
    glActiveTextureARB(GL_TEXTURE0 + std::min<unsigned>(currentTexUnit, kMaxTextureUnits - 1));

    ApplyLineAntialiasing();

    // Comes after ApplyLineAntialiasing, which may have sent factors of its own. OpenGL now holds
    // the stored pair, so the unsent mark is cleared.
    glBlendFunc(GLBlendFactor(srcBlend), GLBlendFactor(destBlend));
    blendFactorsUnsent = false;
    glAlphaFunc(GLCompareFunc(alphaFunc), alphaRef);
    if (texEnvMode != 0)
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, texEnvMode);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, perspectiveHint);
    glHint(GL_POINT_SMOOTH_HINT, pointSmoothHint);
    glHint(GL_LINE_SMOOTH_HINT, lineSmoothHint);
    glHint(GL_POLYGON_SMOOTH_HINT, polygonSmoothHint);

    Enable(GL_POINT_SMOOTH, pointAntialiasing);
    Enable(GL_LINE_SMOOTH, lineAntialiasing);
    Enable(GL_POLYGON_SMOOTH, polygonAntialiasing);
    return 1;
}

int GglRenderState::DeleteUnusedContainer()
{
    // Kept in its own statement so that both sweeps run: with the two calls joined by ||, a true
    // result from the first would skip the second.
    const bool textureStorage = DeleteUnusedTextures();
    return DeleteUnusedShader() || textureStorage ? 1 : 0;
}

int GglRenderState::Finish()
{
    glFinish();
    return 1;
}

int GglRenderState::Release()
{
    ReleaseTextures(false);
    return 1;
}

int GglRenderState::SetBackgroundColor(const RGBAColor& color)
{
    backgroundColor = color;
    glClearColor(color.r, color.g, color.b, color.a);
    return 1;
}

// ---- Faces, depth and stored switches ----

int GglRenderState::SetTwoSidedLighting()
{
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, twoSidedLighting ? 1 : 0);
    return 1;
}

// The stored switch is not sent directly, because it reaches OpenGL only while the material has a
// specular colour; ApplySpecularModel combines the two.
int GglRenderState::SetLocalViewer()
{
    ApplySpecularModel();
    return 1;
}

// Answers 1 only when the setting changed. Without driver support a request for true becomes
// false, so it equals the stored false and gives 0.
int GglRenderState::SetSeparateSpecular(bool on)
{
    on = on && hasSeparateSpecular;
    if (on == separateSpecular)
        return 0;
    separateSpecular = on;
    ApplySpecularModel();
    return 1;
}

// Called with each material's specular colour; only a change between black and non-black reaches
// the light model, which avoids needless OpenGL calls between similar materials.
void GglRenderState::NoteMaterialSpecular(const float* rgb)
{
    // Any value but black reflects, a negative one too: it darkens.
    const bool specular = rgb[0] != 0 || rgb[1] != 0 || rgb[2] != 0;
    if (specular != materialSpecular) {
        materialSpecular = specular;
        ApplySpecularModel();
    }
}

void GglRenderState::ApplySpecularModel(bool resend)
{
    // -1 is neither 0, 1 nor one of the colour control constants, so both comparisons below fail
    // and both values are sent.
    if (resend)
        sentLocalViewer = sentColorControl = -1;
    const int local = localViewer && materialSpecular ? 1 : 0;
    if (local != sentLocalViewer) {
        glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, local);
        sentLocalViewer = local;
    }
    if (!hasSeparateSpecular)
        return;
    const int control = materialSpecular && separateSpecular ? int(GL_SEPARATE_SPECULAR_COLOR)
                                                             : int(GL_SINGLE_COLOR);
    if (control != sentColorControl) {
        glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, control);
        sentColorControl = control;
    }
}

int GglRenderState::SetFillMode()
{
    glPolygonMode(GL_FRONT_AND_BACK, GLFillMode(fillMode));
    return 1;
}

int GglRenderState::SetDither()
{
    Enable(GL_DITHER, dither);
    return 1;
}

int GglRenderState::SetNormalize()
{
    Enable(GL_NORMALIZE, normalizeNormals);
    return 1;
}

int GglRenderState::SetLightModel()
{
    glShadeModel(GLShadeModel(shadeMode));
    return 1;
}

int GglRenderState::SetLighting()
{
    Enable(GL_LIGHTING, lighting);
    return 1;
}

// Sends only the switch; mode, colour and distances stay as OpenGL has them.
int GglRenderState::SetFogEnable()
{
    Enable(GL_FOG, fogOn);
    return 1;
}

int GglRenderState::SetMaterial()
{
    // The front record is applied to both faces.
    const MaterialRecord& m = frontMaterial;
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, m.ambient.data());
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, m.diffuse.data());
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, m.specular.data());
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, m.emissive.data());
    // OpenGL accepts 0 to 128 and ignores other values with an error, which would leave the
    // previous material's shininess in force. A value of 200 is sent as 128.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(m.shininess, 0.0f, 128.0f));
    NoteMaterialSpecular(m.specular.data());
    // With GL_COLOR_MATERIAL on, the tracked material colour follows the current colour and not
    // glMaterial, so the diffuse colour must be sent as the current colour too.
    if (localColors) {
        currentColor = m.diffuse;
        glColor4fv(m.diffuse.data());
    }
    return 1;
}

int GglRenderState::SetLocalColors()
{
    if (localColors) {
        // The tracked parameter is chosen before enabling, because enabling copies the current
        // colour into it at once. In the other order OpenGL's default would overwrite ambient and
        // diffuse.
        glColorMaterial(GL_FRONT_AND_BACK, colorMaterialParam);
        Enable(GL_COLOR_MATERIAL, true);
    } else {
        Enable(GL_COLOR_MATERIAL, false);
    }
    return 1;
}

int GglRenderState::SetTexturing()
{
    // The unit number may come from scene content: never index past the per-unit tables.
    if (currentTexUnit >= unsigned(kMaxTextureUnits))
        return 0;
    unsigned unit = currentTexUnit;
    Enable(textureTarget[unit], texturing[unit]);
    if (texturing[unit])
        texUnitsInUse = std::max(texUnitsInUse, unit + 1);
    return 1;
}

int GglRenderState::SetBlend()
{
    Enable(GL_BLEND, blend);
    return 1;
}

int GglRenderState::SetAlphaTest()
{
    Enable(GL_ALPHA_TEST, alphaTest);
    return 1;
}

int GglRenderState::SetLineAntialiasing(bool on)
{
    lineAntialiasing = on;
    ApplyLineAntialiasing();
    return 1;
}

// Smoothed lines carry their edge coverage in alpha, so they need blending to look smooth. Both
// branches also overwrite the stored blend flag: switching line antialiasing off switches blending
// off as well.
void GglRenderState::ApplyLineAntialiasing()
{
    if (lineAntialiasing) {
        Enable(GL_LINE_SMOOTH, true);
        Enable(GL_BLEND, true);
        blend = true;
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // srcBlend and destBlend keep the caller's factors, which now differ from what OpenGL
        // holds; the mark records that.
        blendFactorsUnsent = true;
        glHint(GL_LINE_SMOOTH_HINT, lineSmoothHint);
        // The extra half pixel is only sent, not stored: a width of 1 goes out as 1.5, and
        // switching off returns to 1.
        glLineWidth(lineWidth + 0.5f);
    } else {
        Enable(GL_LINE_SMOOTH, false);
        Enable(GL_BLEND, false);
        blend = false;
        glLineWidth(lineWidth);
    }
}

// ---- Viewport and buffers ----

int GglRenderState::SetRenderSize(int width, int height)
{
    renderWidth = width;
    renderHeight = height;
    return SetViewport(0, 0, width, height);
}

int GglRenderState::SetViewport(int x, int y, int width, int height)
{
    // A rectangle equal to the whole window takes the overload that switches the scissor test off.
    if (x == 0 && y == 0 && width == windowWidth && height == windowHeight)
        return SetViewport();
    // Negative sizes (nothing known yet) are sent as empty rather than as an OpenGL error.
    glViewport(x, y, std::max(width, 0), std::max(height, 0));
    // glClear ignores the viewport but obeys the scissor box, so the box confines clearing to this
    // rectangle.
    Enable(GL_SCISSOR_TEST, true);
    glScissor(x, y, std::max(width, 0), std::max(height, 0));
    // Stores the rectangle as given, negative sizes included, while OpenGL got them as 0.
    viewport = GRectInt(x, y, width, height);
    return 1;
}

int GglRenderState::SetViewportAbs(int x, int y, int width, int height)
{
    return SetViewport(x, y, width, height);
}

int GglRenderState::SetViewport()
{
    int w = std::max(windowWidth, 0), h = std::max(windowHeight, 0);
    glViewport(0, 0, w, h);
    glScissor(0, 0, w, h);
    Enable(GL_SCISSOR_TEST, false);
    viewport = GRectInt(0, 0, windowWidth, windowHeight);
    return 1;
}

// Asks OpenGL instead of trusting the stored rectangle, and updates that with the answer. After a
// width of -1 was set, this gives 0.
int GglRenderState::GetViewport(int& x, int& y, int& width, int& height)
{
    GLint v[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, v);
    viewport = GRectInt(v[0], v[1], v[2], v[3]);
    x = v[0];
    y = v[1];
    width = v[2];
    height = v[3];
    return 1;
}

int GglRenderState::SetDrawBuffer(GDrawBuffer buffer)
{
    if (!InDrawBufferRange(buffer))
        return 0;
    drawBuffer = buffer;
    glDrawBuffer(GLDrawBuffer(buffer));
    return 1;
}

// Modes 0 and 2 draw to the back buffer and mode 1 to the front. Mode 2 uses half the window each
// way, so 800 x 600 is rendered as 400 x 300 and enlarged by CopyToFrontBuffer. Another value is
// stored but changes no buffer or size.
int GglRenderState::SetBufferMode(int mode)
{
    bufferMode = mode;
    switch (mode) {
    case 0:
        glDrawBuffer(GL_BACK);
        SetRenderSize(windowWidth, windowHeight);
        break;
    case 1:
        glDrawBuffer(GL_FRONT);
        SetRenderSize(windowWidth, windowHeight);
        break;
    case 2:
        glDrawBuffer(GL_BACK);
        SetRenderSize(windowWidth / 2, windowHeight / 2);
        break;
    default:
        break;
    }
    return 1;
}

// Mode 0 answers 1 with nothing copied. Mode 2 brings its half-size image to the front here and
// answers 0, as do the remaining modes.
int GglRenderState::SwapBuffers()
{
    if (bufferMode == 0)
        return 1;
    if (bufferMode == 2)
        CopyToFrontBuffer(true);
    return 0;
}

// Unlike SwapBuffers this also copies in mode 0, at full size. The answer is 0 in each case.
int GglRenderState::UpdateFrontBuffer()
{
    if (bufferMode == 0 || bufferMode == 2)
        CopyToFrontBuffer(false);
    return 0;
}

// Copies the rendered image from the back to the front buffer; at half resolution it is
// zoomed by 2. fromSwap distinguishes the swap at the end of a frame from an update request.
int GglRenderState::CopyToFrontBuffer(bool fromSwap)
{
    // SetZBuffer and SetLighting send the stored flags, so the flags themselves are changed for
    // the copy and their old values kept here.
    bool wasLit = lighting, hadDepth = depthTest;
    // The half-size viewport left the scissor box on it: the zoomed copy must not be clipped.
    bool scissored = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    Enable(GL_SCISSOR_TEST, false);
    glDrawBuffer(GL_FRONT);
    glReadBuffer(GL_BACK);
    glViewport(0, 0, std::max(windowWidth, 0), std::max(windowHeight, 0));
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit is one window pixel, so raster position (0, 0) below is the lower left corner of
    // the window.
    glOrtho(0, windowWidth, 0, windowHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Copied pixels pass through the depth test like drawn ones and could be rejected by it, so it
    // is off during the copy.
    depthTest = false;
    SetZBuffer();
    lighting = false;
    SetLighting();
    if (fromSwap)
        Enable(GL_DITHER, false);
    glRasterPos2i(0, 0);
    float zoom = bufferMode == 2 ? 2.0f : 1.0f;
    glPixelZoom(zoom, zoom);
    // Reads the rendered area from the back buffer's lower left corner. In mode 2, 400 x 300
    // pixels at zoom 2 fill an 800 x 600 window.
    glCopyPixels(0, 0, std::max(renderWidth, 0), std::max(renderHeight, 0), GL_COLOR);
    // The zoom is lasting OpenGL state and would enlarge later pixel drawing.
    glPixelZoom(1, 1);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    // The projection matrix is restored first so that the function ends in model-view mode, as
    // SetContextAll does too.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    if (!fromSwap)
        Enable(GL_DITHER, true);
    // Both callers copy only in modes 0 and 2, which draw to the back buffer.
    glDrawBuffer(GL_BACK);
    glViewport(0, 0, std::max(renderWidth, 0), std::max(renderHeight, 0));
    Enable(GL_SCISSOR_TEST, scissored);
    // The flag is false since the copy began, so the test is sent again only if it was on before.
    if (hadDepth != depthTest) {
        depthTest = hadDepth;
        SetZBuffer();
    }
    if (wasLit != lighting) {
        lighting = wasLit;
        SetLighting();
    }
    // A swap turned dithering off above; it needs sending again only if the stored switch is on.
    if (fromSwap && dither)
        SetDither();
    return 1;
}

// Depth is cleared only while the depth test is on. The scissor box set by SetViewport limits the
// cleared area.
int GglRenderState::Clear()
{
    GLbitfield bits = GL_COLOR_BUFFER_BIT;
    if (depthTest)
        bits |= GL_DEPTH_BUFFER_BIT;
    glClear(bits);
    return 1;
}

// Clears exactly the buffers asked for, whatever the stored depth switch says. With no flag set
// the mask is 0 and glClear changes nothing.
int GglRenderState::Clear(bool color, bool depth, bool stencil, bool accumulation)
{
    GLbitfield bits = 0;
    if (color)
        bits |= GL_COLOR_BUFFER_BIT;
    if (depth)
        bits |= GL_DEPTH_BUFFER_BIT;
    if (stencil)
        bits |= GL_STENCIL_BUFFER_BIT;
    if (accumulation)
        bits |= GL_ACCUM_BUFFER_BIT;
    glClear(bits);
    return 1;
}
