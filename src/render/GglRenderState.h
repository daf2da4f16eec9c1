#pragma once
// GglRenderState: the OpenGL implementation of the render state. Every OpenGL call goes through
// the GOpenGLCalls table it carries; each setter stores its value first and then sends it, so
// SetContextAll can send the whole stored state again.

#include <array>
#include <string>
#include <vector>

#include "render/GOpenGLCalls.h"
#include "render/GRenderState.h"
#include "render/GRenderer2D.h"
#include "render/GTexture.h"
#include "render/GglRenderTarget.h"
#include "render/GglTextureParameters.h"

class GReporter;
class GShader;
class GglShader;
class GglShaderProgram;

class GglRenderState : public GRenderState, public GOpenGLCalls, public GRenderer2D {
public:
    GglRenderState();
    ~GglRenderState() override;

    // Life and frame.
    int Init() override;
    int Term() override;
    int SetState() override;
    int SetContextAll() override;
    int DeleteUnusedContainer() override;
    int Finish() override;
    int InitializeExtensions() override;
    int Release() override;
    int SetBackgroundColor(const RGBAColor& color) override;

    // Start-up.
    int LoadGL();
    void GetLimits();
    // Takes the driver's light count, clamped to the light slots the render state keeps.
    void SetLightSlotCount(int driverCount);

    // Render operations, render modes and render flags (GglRenderStateModes.cpp).
    using GRenderState::GetRenderOp;
    using GRenderState::SetRenderOp;
    int SetRenderOp(GRenderOp op, int value) override;
    int GetRenderOp(GRenderOp op, int& value) override;
    int SetRenderOp(GRenderOp op, const float* values) override;
    int GetRenderOp(GRenderOp op, float* values) override;
    int SetRenderMode(GRenderMode mode) override;
    // Applies one item's drawing record: 0 when the item is not drawn.
    int SetRenderFlags(RenderFlags& flags);
    int SetVertexAttributes();
    int SetNormalAttributes();
    int SetEdgeAttributes();
    int SetSilhouetteEdgeAttributes();
    int SetFaceAttributes();
    int SetBBoxAttributes();
    int SetAnyLighting(int lit) override;
    int SetLitMaterial(bool allowed) override;

    // Raster state (GglRenderStateRaster.cpp). The clockwise flag is the geometry's own winding
    // (its normals follow it); the winding OpenGL takes as front also turns with the world
    // matrix's mirroring.
    int SetCulling(bool cull, bool clockwise) override;
    int SetBackfaceCulling(bool cull) override;
    int SetZBuffer() override;
    int SetZWrite() override;
    int SetDepthFunc(GCMPFUNC func) override;
    int SetZBias() override;
    int SetPolygonOffset(float factor, float units) override;
    int SetPolygonOffsetFill(bool on) override;
    int SetPolygonOffsetLine(bool on) override;
    int SetPolygonOffsetPoint(bool on) override;
    int SetStencilFunc(GCMPFUNC func, int reference, unsigned mask) override;
    int SetStencilOp(GSTENCILOP fail, GSTENCILOP depthFail, GSTENCILOP pass) override;
    int SetStencilClear(unsigned value) override;
    int SetStencilWriteMask(unsigned mask) override;
    int SetStencilBuffer() override;
    int SetStencilBufferAll() override;
    int SetClipPlaneEnable(unsigned bits) override;
    int SetClipPlane(unsigned index, const float* plane) override;
    // The clip planes switched on (a bit per plane) with their equations in eye space, so that
    // a shape drawn later under another model matrix is cut where it was met.
    uint32_t GetEyeClipPlanes(std::array<double, 4>* equations, int count);
    // Sets the planes of the mask from eye-space equations and switches exactly them on.
    void SetEyeClipPlanes(uint32_t mask, const std::array<double, 4>* equations, int count);
    int SetBlendFunc(GBLEND source, GBLEND destination) override;
    int SetBlendFuncSeparate(GBLEND source, GBLEND destination, GBLEND alphaSource,
                             GBLEND alphaDestination) override;
    int SetBlendOp(GBLENDOP op) override;
    int SetBlendColor(const RGBAColor& color) override;
    int SetAlphaFunc(GCMPFUNC func, float reference) override;
    int SetClipping() override;
    int SetPerspectiveCorrectionHint(int hint) override;
    int SetAntialiasing(bool) override { return 0; }
    bool GetAntialiasing() override { return false; }
    bool GetLineAntialiasing() override { return false; }
    int SetPointAntialiasing(bool on) override;
    int SetPointSize(float size) override;
    int SetLineWidth(float width) override;
    int SetLineStyle(int style, float width) override;
    int SetColorWriteMask(unsigned mask) override;
    int SetColorWriteMask(bool red, bool green, bool blue, bool alpha);

    // Lights, materials and fog (GglRenderStateLights.cpp).
    int SetAmbientColor(const RGBAColor& color) override;
    int SetDirectionalLight(GLightHandle& handle, int index, float ambientIntensity,
                            float intensity, const float* color,
                            const Point3<float>& direction) override;
    int SetSpotLight(GLightHandle& handle, int index, float ambientIntensity, float intensity,
                     const float* color, const Point3<float>& location,
                     const Point3<float>& direction, float radius, const float* attenuation,
                     float beamWidth, float cutOffAngle) override;
    int EnableLight(int index, GLightHandle& handle) override;
    int DisableLight(int index) override;
    int SetMaxLight(int n) override;
    int ReleaseLights() override { return 0; }
    int DeleteUnusedLights() override { return 0; }
    int DeleteLight(GLightHandle&) override { return 0; }
    int SetFog(const char* mode, bool colorFromBackground, const float* color, float start,
               float end, float density, bool radial) override;
    // The fog parameters last set, for a pass that sets its own and gives the world's back.
    struct FogSettings {
        bool configured = false, radial = false, colorFromBackground = false;
        GLenum mode = GL_EXP;
        float start = 0, end = 1, density = 1;
        RGBAColor color {0, 0, 0, 1};
        bool operator==(const FogSettings& o) const;
    };
    FogSettings GetFogSettings() const;
    // Sends the parameters when they differ from those held; the fog switch is left as it is.
    void RestoreFogSettings(const FogSettings& settings);
    using GRenderState::SetMaterial;
    int SetMaterial(GMaterialHandle&) override { return 0; }
    int SetMaterial(GMaterialHandle&, bool) override { return 0; }
    int SetMaterial(GMaterialHandle& handle, float* ambient, float* diffuse, float* specular,
                    float* emissive, float alpha, float shininess, bool whiteDiffuse) override;
    int SetMaterial(GMaterialHandle& handle, const RGBAColor& color) override;
    int SetColor(const RGBAColor& color) override;
    int SetCurrentColor(const RGBAColor& color) override;
    int SetCurrentColor(float r, float g, float b, float a) override;
    int SetMaterialAlpha(float alpha) override;
    int SetMaterialAlphaOff() override;
    int SetBlendFromMaterial(bool on) override;
    int SetSpecular() override { return 0; }
    int SetLastPixel() override { return 0; }
    int ReleaseMaterials() override { return 0; }
    int ReleaseTexturedMaterials() override { return 0; }

    // Immediate drawing (GglRenderStateDraw.cpp).
    int RenderPrimitive(GVertexArray&, D3DPRIMITIVETYPE, unsigned, unsigned) override { return 0; }
    int RenderIndexedPrimitive(GVertexArray& va, D3DPRIMITIVETYPE type, unsigned count,
                               const int* indices) override;
    int DrawPolygon3D(int unused, int n, const float* coords, const float* colors,
                      const float* normals, int textureSets, const float** texCoords,
                      unsigned short* indices, int indexCount, const Plane3<float>& plane) override;
    int RenderCubeEdges(const Point3<float>& a, const Point3<float>& b) override;
    int RenderCubeEdges(double ax, double ay, double az, double bx, double by, double bz);
    int RenderQuadEdges(float x1, float y1, float z1, float x2, float y2, float z2, float x3,
                        float y3, float z3, float x4, float y4, float z4) override;
    // One batch of quads with the normal (0, 0, 1): four vertices per quad, nine floats per
    // vertex (x y z, s t, r g b a). Counts one draw call and the quads.
    int RenderQuadBatch(const float* vertices, int quadCount);
    int RenderQuad(float x0, float y0, float x1, float y1, float z, float s0, float t0, float s1,
                   float t1);

    // The 2D renderer (GglRenderState2D.cpp).
    GRenderer2D* getRenderer2D() override { return this; }
    int DrawPolyline(int count, const Point3<float>* points) override;
    int DrawPolygon(int count, const Point3<float>* points) override;
    int DrawPoint(int count, const Point3<float>* points) override;
    int DrawGrid(const Point3<float>& min, const Point3<float>& max, int columns, int rows,
                 bool lines) override;
    int BeginContour() override;
    int EndContour() override;
    int BeginPolygon() override;
    int EndPolygon() override;
    int SetEdgeColor(const RGBAColor& color) override;
    int SetDrawStyle(int) override { return 0; }

    // Occlusion queries (GglRenderStateDraw.cpp).
    int BeginOcclusionQuery(bool maskWrites) override;
    int EndOcclusionQuery(unsigned long& pixels, bool restoreWrites) override;

    // Matrices and camera.
    int SetWorldMatrixIdentity() override;
    int SetWorldMatrix(const Matrix& m) override;
    int SetCamera(GCamera* camera, GDrawBuffer buffer) override;
    int SetTwoSidedLighting() override;
    int SetTextureMatrix(const Matrix& m) override;
    int SetTextureMatrix(const Matrix& m, unsigned long flags) override;
    int SetTextureMatrixIdentity() override;
    int SetTexUnit(unsigned unit) override;
    int SetLocalViewer() override;
    // Adds the specular light after texturing (where the driver has it); a multitexture that
    // takes the material's specular into its own stages has it switched off.
    int SetSeparateSpecular(bool on);
    // The light model parts that only shape specular highlights (local viewer, separate specular
    // colour) reach OpenGL while the material has a specular colour: without one they cannot
    // change a pixel, and the driver's per-vertex and per-pixel lighting is cheaper without them.
    void NoteMaterialSpecular(const float* rgb);
    // Sends the light model for the current material, or all of it again after OpenGL state was
    // restored behind the render state's back (a pop of pushed attributes, a new context).
    void ApplySpecularModel(bool resend = false);

    // Viewport and buffers.
    int SetRenderSize(int width, int height) override;
    using GRenderState::GetViewport;
    using GRenderState::SetViewport;
    int SetViewport(int x, int y, int width, int height) override;
    int SetViewportAbs(int x, int y, int width, int height) override;
    int SetViewport() override;
    int GetViewport(int& x, int& y, int& width, int& height) override;
    int SetFillMode() override;
    int SetDither() override;
    int SetDrawBuffer(GDrawBuffer buffer) override;
    int SetBufferMode(int mode) override;
    int SwapBuffers() override;
    int UpdateFrontBuffer() override;
    int Clear() override;
    int Clear(bool color, bool depth, bool stencil, bool accumulation) override;

    // Stored switches sent again.
    int SetNormalize() override;
    int SetLightModel() override;
    int SetLighting() override;
    int SetFogEnable() override;
    int SetMaterial() override;
    int SetLocalColors() override;
    int SetTexturing() override;
    int SetBlend() override;
    int SetAlphaTest() override;
    int SetLineAntialiasing(bool on) override;

    // Frame.
    GRenderDevice* GetDevice() override { return device; }
    int GetDeviceType() override { return 2; }
    int BeginScene() override { return 0; }
    int EndScene() override { return 0; }
    int FlushState() { return 0; }
    int FlushState(unsigned long) { return 0; }
    int ReleaseLostDeviceObjects() override { return 0; }
    // A lost context takes every texture object with it: each texture is defined again from its
    // node on its next use.
    int OnDeviceLost(GRenderDevice*) override
    {
        ReleaseTextures(true);
        return 1;
    }

    // Texture formats and parameters (GglTextureFormats.cpp, GglRenderStateTextures.cpp).
    // Maps a surface format to the three values of an OpenGL upload; false for an unknown
    // format. Callers preset type and internalFormat, which only some formats name.
    static bool MapSurfaceFormat(const GglRenderState& state, int format, bool compress,
                                 GLenum& pixelFormat, GLint& internalFormat, GLenum& type,
                                 bool& hasAlpha);
    GImageReadOptions* GetTextureParameters() override { return &textureParameters; }
    int GetSupportedImageFormats() override { return textureParameters.flags; }
    int GetTextureMaxSize(int& w, int& h) override;
    // The wanted format plays no part: a result that is RGB of 24 bits or more stays, anything
    // else becomes 24-bit RGB. -1 either way.
    int FindTextureFormat(const _DDPIXELFORMAT& wanted, _DDPIXELFORMAT& result) override;
    // Nothing to offer by code: -1.
    int FindTextureFormat(unsigned long code, _DDPIXELFORMAT& result) override { return -1; }
    int SetTextureCurrentMaxSize(int w, int h) override;
    int GetTextureCurrentMaxSize(int& w, int& h) override;
    bool GetTextureTargetSize(int& w, int& h, int threshold) override;

    // Texture objects and upload (GglTexture.cpp).
    class GglTexture;
    // Uploads one image into the texture bound to GL_TEXTURE_2D, scaled to the size rules;
    // the size given to the GPU comes back in outWidth/outHeight. 0 when no scaled copy can be
    // made.
    int glSetTexture(GLint internalFormat, GLenum pixelFormat, GLenum type, int width, int height,
                     int bytesPerPixel, const unsigned char* pixels, int flags, int buildMipmaps,
                     int maxWidth, int maxHeight, short& outWidth, short& outHeight);

    // Texture registry, sharing, binding and memory policy (GglRenderStateTextures.cpp).
    GglTexture* CreateTexture();

    // Render-target textures (GglRenderStateTargets.cpp): a texture drawn into through a
    // framebuffer object. CreateRttTexture answers 1 when the handle holds a usable target, -1
    // when no off-screen target exists (the caller draws without the effect); a negative size
    // takes the render size. The type (2 rectangle, 3 2D, 4 depth, 5 cube) and the usage flags
    // (kRttCube, kRttDepth, kRttRectangle, kRttMipmaps) choose the kind of texture, the depth
    // format the depth buffer or depth texture; what the device lacks is said once and replaced.
    // Set/RestoreRenderTarget answer 0 for an empty handle or a texture without a target, 1
    // when drawing was redirected or returned; a cube is drawn face by face (SetRenderTargetFace
    // while it is the target). The several-target form draws into count colour textures and a
    // depth texture at once, bounded by renderTargetLimit; RestoreRenderTarget with its first
    // handle ends it.
    class GglRttTexture;
    static constexpr unsigned long kRttRectangle = 0x20000, kRttMipmaps = 0x40000,
                                   kRttDepth = 0x100000, kRttCube = 0x200000;
    int CreateRttTexture(GTextureHandle& h, int type, D3DFORMAT colourFormat, D3DFORMAT depthFormat,
                         int width, int height, unsigned long flags);
    // The memory the render-target textures of the world may hold together. Targets that would
    // pass it share what is left: each is made smaller, to an equal share among itself, the
    // targets asked for with it and one share kept for targets asked later (half of what is
    // left for a target asked alone, which is made whole only while it leaves room for the
    // smallest target); a target made again may keep what it held. Only a share under
    // kBudgetMinSide a side leaves a target out, as an error. Each said once while targets are
    // held; checked before anything is allocated.
    static constexpr int64_t kRenderTargetBudget = int64_t(512) << 20;
    static constexpr int kBudgetMinSide = 16;
    int64_t renderTargetBudget = kRenderTargetBudget;
    // Targets asked for together (a shadow group's maps, a group's outputs), made one after the
    // other while this lives.
    class RenderTargetsAsked {
    public:
        RenderTargetsAsked(GglRenderState* rs, int count);
        ~RenderTargetsAsked();
        RenderTargetsAsked(const RenderTargetsAsked&) = delete;
        RenderTargetsAsked& operator=(const RenderTargetsAsked&) = delete;

    private:
        GglRenderState* rs;
        int savedCount;
        int64_t savedShare;
    };
    // What the render-target textures hold now.
    int64_t RenderTargetBytes() const;
    int SetRenderTarget(GTextureHandle& h);
    int SetRenderTarget(int count, GTextureHandle* handles, GTextureHandle& depth);
    int SetRenderTargetFace(GTextureHandle& h, int face);
    int RestoreRenderTarget(GTextureHandle& h);
    int CreateTexture(GTextureHandle& h, int type, D3DFORMAT format, int width, int height,
                      int levels, unsigned long flags);
    using GRenderState::SetTexture;
    int SetTexture(GTextureHandle& h, const char* path, const char* url, int fileFormat,
                   bool reload, GImage* image, int flags) override;
    int FindTextureByUrl(GTextureHandle& h, const char* url, int flags) override;
    int SetTexture(GTextureHandle& h, D3DFORMAT format, int width, int height, int bytesPerPixel,
                   unsigned char* pixels, int flags) override;
    int SetTexture(GTextureHandle& h, image_* image, int flags) override;
    int SetTexture(GTextureHandle& h) override;
    int SetCubeMapTexture(GTextureHandle& h, const unsigned char* const faces[6], int size,
                          int flags) override;
    int SetVolumeTexture(GTextureHandle& h, int width, int height, int depth,
                         const unsigned char* rgba, int flags) override;
    int SetTextureWrapR(bool r) override;
    int ReloadTexture(GTextureHandle& h) override;
    int ReleaseTexture(GTextureHandle& h) override;
    void DeleteTexture(GTexture* t);
    int DeleteTextures() override;
    bool DeleteUnusedTextures() override;
    bool ReleaseTextures(bool reload) override;
    bool ReleaseUnrenderedTextures(int n) override;
    bool ReleaseLargeTextures(int n) override;
    bool GetMaxUsedTextureSize(int& w, int& h, int&) override;
    bool OnTextureMemoryOverflow(GTexture& t) override;
    // Binds t on the current unit (the target is not enabled here).
    void BindTexture(GglTexture& t);
    // After a failed definition: disables the current unit's target and forgets its texture.
    void UnbindTexture();
    // Switches the generation of reflection coordinates in s, t and r for a cube map on unit.
    void SetCubeMapTexGen(unsigned unit, bool on);
    // Whether the current unit generates cube-map coordinates (they need the vertex normals).
    bool CubeMapTexGenOn() const { return cubeMapTexGen[CurrentUnit()]; }
    // The current texture unit, as an index into the per-unit tables.
    unsigned CurrentUnit() const
    {
        return currentTexUnit < unsigned(kMaxTextureUnits) ? currentTexUnit : kMaxTextureUnits - 1;
    }
    // The texture list from its head.
    GTexture* GetTextures() const { return textures; }

    // Texture stages and texture state (GglRenderStateStages.cpp).
    int SetMaxTexUnit(unsigned n) override;
    bool SetTextureStageState(D3DTEXTURESTAGESTATETYPE kind, unsigned long value);
    bool SetTextureStageState(unsigned long unit, D3DTEXTURESTAGESTATETYPE kind,
                              unsigned long value) override;
    bool setTextureOp(D3DTEXTUREOP op, bool alpha);
    int SetTextureFactor(const float* rgb, float alpha) override;
    int SetTextureFactor(const RGBAColor& color);
    int SetTextureFiltering(bool linear, bool mipmap, float anisotropy) override;
    int GetTextureFiltering(bool& linear, bool& mipmap, float& anisotropy) override;
    int SetTextureParameters() override;
    int SetMipMapLodBias() override;
    int SetTextureWrap(bool s, bool t) override;
    // Unit 0 back to the environment of single textures, after a multitexture set its stages.
    int ResetTextureStage() override;
    // The texture environment mode (GL_MODULATE, GL_DECAL, GL_BLEND, GL_ADD, GL_COMBINE) of the
    // current unit.
    int SetTextureEnvMode(GLint mode);
    int SetTextureOff() override { return 0; }
    int SetTexturingDiffuseColor(int) override { return 0; }
    // Sets the parameters' filters, wrap, border colour and anisotropy on target.
    void ApplyTextureParameters(GLenum target);

    // GLSL shader and program objects (GglRenderStateShaders.cpp). Shader objects are compiled
    // when made and shared by kind and source text; a program is shared by the exact shader
    // objects attached to it. Both stay in their lists, unreferenced ones until the sweep.
    // A new compiled shader object (failed compiles included), or null without the capability.
    GglShader* CreateVertexShader(int format, const char* source, unsigned long length,
                                  const char* name, GReporter* reporter);
    GglShader* CreateFragmentShader(int format, const char* source, unsigned long length,
                                    const char* name, GReporter* reporter);
    // A new empty program object, or null without the shader-object capability.
    GglShaderProgram* CreateProgram();
    // The linked program whose shader objects are exactly these, in this order; else null.
    GglShaderProgram* FindProgram(const std::vector<GglShader*>& shaders) const;
    // Puts the program in use (null: fixed function).
    int UseProgram(GglShaderProgram* program);
    // Back to fixed-function drawing; texture units a program's samplers switched on above
    // unit 0 are switched off again.
    int SetShaderOff();
    int SetVertexShaderOff() override { return SetShaderOff(); }
    int SetFragmentShaderOff() override { return SetShaderOff(); }
    // Binds a texture on a unit for a program's sampler and switches the unit's texturing on.
    int BindProgramTexture(unsigned unit, GTextureHandle& texture);
    // Deletes the unreferenced programs, then shader objects; true when one had a GL object.
    bool DeleteUnusedShader();
    // Orphans every shader and program object (their GL objects go with the context).
    void DeleteShaders();

    GShader* shaders = nullptr;
    GShader* programs = nullptr;
    GglShaderProgram* currentProgram = nullptr;
    // Objects made since start: compiled shaders and created programs.
    uint32_t shadersMade = 0, programsMade = 0;
    uint32_t programTextureUnits = 0;  // a bit per unit above 0 a sampler switched on

    glTextureParameters textureParameters;
    // The binding of the several-target form of SetRenderTarget.
    GglRenderTargetSet targetSet;
    bool renderTargetBudgetSaid = false, renderTargetLeftOutSaid = false;
    // Targets of the RenderTargetsAsked in force not made yet, and the share its first target
    // past the budget took (0 while they fit whole), which the others then take too.
    int renderTargetsAsked = 0;
    int64_t askedShare = 0;

    // A world matrix of negative determinant (a mirror) shows every face wound the other way
    // round on screen, so the winding sent as front is the geometry's own turned once more.
    bool worldMirrored = false;
    bool sentFrontClockwise = false;
    void SendFrontFace(bool always = false);

    // Applies one boolean capability through the disable/enable pair.
    void Enable(GLenum cap, bool on) { enableTable[on ? 1 : 0](cap); }

    struct MaterialRecord {
        RGBAColor ambient {0, 0, 0, 1}, diffuse {0, 0, 0, 1}, specular {0, 0, 0, 1},
            emissive {0, 0, 0, 1};
        float shininess = 0, further = 0;
    };

    decltype(&::glDisable) enableTable[2] = {nullptr, nullptr};
    bool glLoaded = false;
    bool initAllowed = true;
    bool glLoadedForDevice = false;
    bool flag4 = true;
    GLenum defaultMipMinFilter = GL_LINEAR_MIPMAP_LINEAR;
    GLenum textureTarget[kMaxTextureUnits];
    bool eyeOffsetsEnabled = true;
    MaterialRecord frontMaterial, backMaterial;
    // Whether a material side OpenGL holds reflects specular light, and the light model values
    // last sent (-1: not known).
    bool materialSpecular = true;
    int sentLocalViewer = -1, sentColorControl = -1;
    RGBAColor currentColor {0, 0, 0, 1};
    bool lineStipple = false;
    int32_t lineStippleFactor = 1;
    bool vendorIsIntel = false;
    bool detectExtensions = true;
    PFNGLDRAWRANGEELEMENTSEXTPROC drawRangeElementsEXT = nullptr;
    bool hasDrawRangeElementsEXT = false;
    bool useDrawRangeElements = false;
    int32_t maxElementsVertices = 2147483647, maxElementsIndices = 2147483647;
    int32_t maxRectangleTextureSize = 0, max3DTextureSize = 0, maxCubeMapTextureSize = 0;
    bool hasOcclusionTestHP = false, hasOcclusionQueryNV = false;
    // Occlusion queries through GL 1.5 or GL_ARB_occlusion_query, where the NV query is absent.
    bool hasOcclusionQueryARB = false;
    GLuint occlusionQuery = 0;
    bool savedDepthWrite = true;
    uint32_t savedColorWriteMask = 15;
    // Recorded render operations that reach no OpenGL state.
    bool recordedSwitch20 = false, recordedSwitch22 = false;
    float anisotropy = 1.0f;
    RGBAColor textureColor {0, 0, 0, 0};
    // Curved-triangle settings: recorded only, support is never detected.
    bool pnTrianglesSupported = false, pnTrianglesEnabled = false;
    bool pnCubicPoints = true, pnQuadraticNormals = true, pnTessellation = true;
    int32_t pnMaxLevel = 8, pnLevel = 8;
    bool pnFlag = true;
    // Tessellation of 2D contours: one GLU tessellator for the life of the state.
    bool insidePolygon = false, insideContour = false;
    RGBAColor tessColor {0, 0, 0, 1};
    GLUtesselator* tessellator = nullptr;
    bool hasTexEnvAdd = false, hasLodBias = false, hasTexEnvCombine = false, hasTexEnvDot3 = false;
    bool hasMultitexture = false, hasSeparateSpecular = false, hasTexgenReflection = false;
    bool separateSpecular = false;  // the specular light is added after texturing
    bool hasTexgenEmboss = false, hasFogDistance = false;
    int32_t maxModelviewStackDepth = 0, maxTextureStackDepth = 0;
    // The OpenGL version of the context and its extension names, read at start-up.
    int32_t glMajorVersion = 0, glMinorVersion = 0;
    std::vector<std::string> extensions;  // sorted
    // Texture size limits kept for the texture parameters: powers of two.
    int32_t maxTextureWidth = 0, maxTextureHeight = 0;
    int32_t currentMaxTextureWidth = 0, currentMaxTextureHeight = 0;
    bool powerOfTwoTextures = true, powerOfTwoMipMaps = true;
    GLenum colorMaterialParam = GL_DIFFUSE;
    GLenum perspectiveHint = GL_NICEST;
    GLenum pointSmoothHint = GL_DONT_CARE, lineSmoothHint = GL_DONT_CARE,
           polygonSmoothHint = GL_DONT_CARE;
    bool fogConfigured = false, radialFog = false, fogColorFromBackground = false;
    GLenum fogMode = GL_EXP;
    float fogStart = 0.0f, fogEnd = 1.0f, fogDensity = 1.0f;
    RGBAColor fogColor {0, 0, 0, 1};
    GLenum fogHint = GL_DONT_CARE;
    GLenum fogDistanceMode = GL_EYE_PLANE;
    // The texture object last bound on each unit (null: unknown or none); textureTarget holds
    // the target it was bound to.
    GTexture* boundTexture[kMaxTextureUnits] = {};
    // Units whose coordinates the render state generates for a bound cube map.
    bool cubeMapTexGen[kMaxTextureUnits] = {};
    // Every texture object the state made: the head keeps its place, newer ones follow it.
    GTexture* textures = nullptr;
    // The camera's view matrix and the model-view and projection matrices read back after
    // SetCamera, in OpenGL memory order, each with its kind (0x3f general once read back).
    GLfloat viewMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    GLfloat modelViewMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    GLfloat projectionMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    uint8_t modelViewKind = 0, projectionKind = 0;

private:
    // Shrinks width x height of a render-target texture to its share of what the budget has
    // left; false when too little is left to make one.
    // when too little is left to make one. `held` is what this target held before it was
    // released to be made again.
    bool FitRenderTargetBudget(const GglRenderTarget::Format& format, int& width, int& height,
                               const char* purpose, int64_t held);
    bool HasExtension(const char* name) const;
    bool IsDummyDrawRange() const;
    bool IsDummyActiveTexture() const;
    bool IsVersionAtLeast(int major, int minor) const;
    void ResetDrawRange();
    void ApplyLineAntialiasing();
    // Sends the fog parameters held (all but the switch and the hint) to OpenGL.
    void SendFogParameters();
    void PlaceLight(unsigned light, const float* position, const float* direction);
    // The reporter the device was given (the browser's), else the current one.
    GReporter* Reporter() const;
    // A value from scene content outside its table: reported and ignored.
    int RejectValue(const char* what, long value);
    int RejectName(const char* what, const char* name);
    void CreateTessellator();
    void NoteEnabledLight(int index);
    void DeleteOcclusionQuery();
    // Runs draw with lighting switched off through the stored flag, restoring it afterwards.
    template <class Draw> void Unlit(Draw draw);
    void SetTextureOps();
    int CopyToFrontBuffer(bool halfResolution);
};
