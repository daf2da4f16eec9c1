#pragma once
// GRenderState: the one interface through which everything that draws talks to the graphics
// library, in Direct3D-shaped terms (numbered render operations, compare functions, blend
// factors, draw buffers). It also holds the device-independent state every implementation
// shares; the stored values are the single source of truth, and a setter without arguments
// sends its stored value again.

#include <cstdint>
#include <string>

#include "base/math/Plane3.h"
#include "base/math/Point3.h"
#include "render/D3DCompat.h"
#include "render/GRenderTypes.h"

class GImage;
class GRenderDevice;
class GRenderer2D;
class GTexture;
class GTextureHandle;
struct GImageReadOptions;
struct GTextureStats;
struct _DDPIXELFORMAT;
struct image_;
class GCamera;
class Matrix;
struct GVertexArray;

// Drawing record of one item kind (vertices, normals, edges, silhouettes, boxes).
struct RenderFlags {
    enum : uint32_t {
        DRAW = 0x01,
        LIT = 0x02,
        SMOOTH = 0x04,
        TEXTURED = 0x08,
        LOCAL_COLORS = 0x10,
        OWN_COLOR = 0x20,
    };
    uint32_t flags = 0;
    float size = 1.0f;
    int32_t param = 0;
};

struct GRenderModeSettings {
    GRenderMode renderMode = GRM_GOURAUD;
    RenderFlags vertices {0x26};
    RenderFlags normals {0x26};
    RenderFlags edges {0x27};
    RenderFlags silhouettes {0x02};
    // Faces follow vertex colours and textures unless a render mode or method clears the bits.
    uint32_t faceFlags = 0x3f;
    RenderFlags boxes {0x24};
    RGBAColor vertexColor {1, 1, 0, 1};
    RGBAColor normalColor {1, 1, 1, 1};
    RGBAColor edgeColor {1, 1, 1, 1};
    RGBAColor silhouetteColor {1, 1, 1, 1};
    RGBAColor faceColor {0.5f, 0.5f, 0.5f, 1};
    RGBAColor boxColor {0.7f, 0.7f, 0.7f, 1};
    bool modeSwitch79 = true;  // render operation 79
    bool modeSwitch78 = true;  // render operation 78
};

class GRenderState : public GRenderModeSettings {
public:
    static constexpr int kMaxTextureUnits = 8;
    // GetDeviceType of the OpenGL render state.
    static constexpr int kDeviceOpenGL = 2;
    // Light slots: the fixed-function lights every driver has, and what the light tables hold.
    static constexpr int kMaxLightSlots = 8;

    GRenderState() = default;
    GRenderState(const GRenderState&) = delete;
    GRenderState& operator=(const GRenderState&) = delete;
    virtual ~GRenderState();

    // Life and frame.
    virtual int Init() = 0;
    virtual int Term() = 0;
    virtual int SetRenderOp(GRenderOp op, int value);
    virtual int GetRenderOp(GRenderOp op, int& value);
    virtual int SetRenderOp(GRenderOp op, const float* values);
    virtual int GetRenderOp(GRenderOp op, float* values);
    virtual int GetAvailableTextureMemory();
    virtual int SetState() = 0;
    virtual int SetContextAll() = 0;
    virtual int DeleteUnusedContainer() = 0;
    virtual int Finish() = 0;
    virtual int InitializeExtensions() = 0;
    virtual int Release() = 0;
    virtual int SetBackgroundColor(const RGBAColor& color) = 0;

    // Faces and depth.
    virtual int SetBackfaceCulling(bool cull);
    virtual int SetCulling(bool cull, bool clockwise) = 0;
    virtual int SetZBuffer() = 0;
    virtual int SetZWrite() = 0;
    virtual int SetDepthFunc(GCMPFUNC func) = 0;
    // Stencil and clip planes: the base sends nothing.
    virtual int SetStencilFunc(GCMPFUNC func, int reference, unsigned mask) { return 0; }
    virtual int SetStencilOp(GSTENCILOP fail, GSTENCILOP depthFail, GSTENCILOP pass) { return 0; }
    virtual int SetStencilClear(unsigned value) { return 0; }
    virtual int SetStencilWriteMask(unsigned mask) { return 0; }
    virtual int SetStencilBuffer() { return 0; }
    virtual int SetStencilBufferAll() { return 0; }
    virtual int SetClipPlaneEnable(unsigned bits) { return 0; }
    virtual int SetClipPlane(unsigned index, const float* plane) { return 0; }

    // Matrices and camera.
    virtual int SetWorldMatrixIdentity() = 0;
    virtual int SetWorldMatrix(const Matrix& m) = 0;
    virtual int SetCamera(GCamera* camera, GDrawBuffer buffer) = 0;
    virtual int SetTwoSidedLighting() = 0;
    // Texture matrices of the current texture unit.
    virtual int SetTextureMatrix(const Matrix& m) = 0;
    virtual int SetTextureMatrix(const Matrix& m, unsigned long flags) = 0;
    virtual int SetTextureMatrixIdentity() = 0;
    // Makes a texture unit current; 0 for a unit the driver does not have.
    virtual int SetTexUnit(unsigned unit) = 0;
    virtual int SetLocalViewer() = 0;

    // Viewport and buffers.
    virtual int SetRenderSize(int width, int height) = 0;
    virtual int SetViewport(int x, int y, int width, int height) = 0;
    virtual int SetViewport(const GRectInt& r);
    virtual int SetViewportAbs(int x, int y, int width, int height) = 0;
    virtual int SetViewport() = 0;
    virtual int GetViewport(int& x, int& y, int& width, int& height) = 0;
    virtual int GetViewport(GRectInt& r);
    virtual int SetScissorEnable();
    virtual int SetScissor(const GRectInt& r);
    virtual int SetClipping() = 0;
    virtual int SetPerspectiveCorrectionHint(int hint) = 0;
    virtual int SetAntialiasing(bool on) = 0;
    virtual bool GetAntialiasing() = 0;
    virtual int SetPointAntialiasing(bool on) { return 0; }
    virtual bool GetLineAntialiasing() = 0;
    virtual int SetFillMode() = 0;
    virtual int SetDither() = 0;
    virtual int SetDrawBuffer(GDrawBuffer buffer) = 0;
    virtual int SetBufferMode(int mode) = 0;
    virtual int SwapBuffers() = 0;
    virtual int UpdateFrontBuffer() = 0;
    virtual int Clear() = 0;
    virtual int Clear(bool color, bool depth, bool stencil, bool accumulation) = 0;
    virtual int SetColorWriteMask(unsigned mask) = 0;

    // Lights.
    virtual int SetAmbientColor(const RGBAColor& color) = 0;
    virtual int SetDirectionalLight(GLightHandle& handle, int index, float ambientIntensity,
                                    float intensity, const float* color,
                                    const Point3<float>& direction) = 0;
    virtual int SetSpotLight(GLightHandle& handle, int index, float ambientIntensity,
                             float intensity, const float* color, const Point3<float>& location,
                             const Point3<float>& direction, float radius, const float* attenuation,
                             float beamWidth, float cutOffAngle) = 0;
    virtual int EnableLight(int index, GLightHandle& handle) = 0;
    virtual int DisableLight(int index) = 0;
    virtual int SetMaxLight(int n) = 0;
    virtual int SetFog(const char* mode, bool colorFromBackground, const float* color, float start,
                       float end, float density, bool radial) = 0;
    virtual int SetAnyLighting(int lit) = 0;
    virtual int ReleaseLights() = 0;
    virtual int DeleteUnusedLights() = 0;
    virtual int DeleteLight(GLightHandle& handle) = 0;

    // Materials and colour.
    virtual int SetMaterial(GMaterialHandle& handle) = 0;
    virtual int SetMaterial(GMaterialHandle& handle, bool textured) = 0;
    virtual int SetMaterial(GMaterialHandle& handle, float* ambient, float* diffuse,
                            float* specular, float* emissive, float alpha, float shininess,
                            bool whiteDiffuse) = 0;
    virtual int SetMaterial(GMaterialHandle& handle, const RGBAColor& color) = 0;
    virtual int SetBlendFromMaterial(bool on) = 0;
    virtual int SetCurrentColor(const RGBAColor& color) = 0;
    virtual int SetCurrentColor(float r, float g, float b, float a) = 0;
    virtual int SetLitMaterial(bool allowed) = 0;
    virtual int SetSpecular() = 0;
    virtual int SetLastPixel() = 0;
    virtual int ReleaseMaterials() = 0;
    virtual int ReleaseTexturedMaterials() = 0;

    // Lighting switches that re-send stored values.
    virtual int SetNormalize() = 0;
    virtual int SetLightModel() = 0;
    virtual int SetLighting() = 0;
    virtual int SetFogEnable() = 0;
    virtual int SetMaterial() = 0;
    virtual int SetLocalColors() = 0;
    virtual int SetTexturing() = 0;
    virtual int SetBlend() = 0;
    virtual int SetAlphaTest() = 0;
    virtual int SetLineAntialiasing(bool on) = 0;

    // Texture filtering and depth offsets.
    // Texture filtering belongs to the texture stages; the base sends nothing.
    virtual int SetTextureFiltering(bool linear, bool mipmap, float anisotropy) { return 0; }
    virtual int SetMipMapLodBias() { return 0; }
    virtual float GetMipMapLodBias() { return mipMapLodBias; }
    virtual int SetZBias() = 0;
    virtual int SetPolygonOffset(float factor, float units) { return 0; }
    virtual int SetPolygonOffsetFill(bool on) { return 0; }
    virtual int SetPolygonOffsetLine(bool on) { return 0; }
    virtual int SetPolygonOffsetPoint(bool on) { return 0; }
    virtual int SetDepthBias(float, float) { return 0; }
    virtual int ReleaseOldTextures(int, int) { return 0; }

    // Textures: parameters, stages, definitions, binding and the memory policy. The base has
    // no textures: definitions fail and nothing is bound.
    virtual int SetTextureParameters() { return 0; }
    virtual GImageReadOptions* GetTextureParameters() { return nullptr; }
    virtual int SetTextureFactor(const float* rgb, float alpha) { return 0; }
    virtual bool SetTextureStageState(unsigned long unit, D3DTEXTURESTAGESTATETYPE kind,
                                      unsigned long value)
    {
        return false;
    }
    virtual int ResetTextureStage() { return 0; }
    virtual int SetTexture(GTextureHandle& h, const char* path, const char* url, int fileFormat,
                           bool reload, GImage* image, int flags)
    {
        return 0;
    }
    virtual int FindTextureByUrl(GTextureHandle& h, const char* url, int flags) { return 0; }
    virtual int SetTexture(GTextureHandle& h, D3DFORMAT format, int width, int height,
                           int bytesPerPixel, unsigned char* pixels, int flags)
    {
        return 0;
    }
    virtual int SetTexture(GTextureHandle& h, image_* image, int flags) { return 0; }
    virtual int SetTexture(GTextureHandle& h) { return 0; }
    // A cube-map texture from six square RGBA faces of size x size pixels, in the order +x, -x,
    // +y, -y, +z, -z; while bound, its coordinates come from the reflected view direction.
    // 1 on success.
    virtual int SetCubeMapTexture(GTextureHandle& h, const unsigned char* const faces[6], int size,
                                  int flags)
    {
        return 0;
    }
    // A volume texture from depth RGBA slices of width x height pixels, the lowest r first.
    // 1 on success.
    virtual int SetVolumeTexture(GTextureHandle& h, int width, int height, int depth,
                                 const unsigned char* rgba, int flags)
    {
        return 0;
    }
    // The wrap mode in r of the texture bound on the current unit.
    virtual int SetTextureWrapR(bool r) { return 0; }
    virtual int GetSupportedImageFormats() { return 0; }
    virtual int ReloadTexture(GTextureHandle& h) { return 0; }
    virtual int SetTextureWrap(bool s, bool t) { return 0; }
    virtual int SetTextureOff() { return 0; }
    virtual int GetTextureFiltering(bool& linear, bool& mipmap, float& anisotropy) { return 0; }
    virtual bool GetTextureTargetSize(int& w, int& h, int threshold) { return false; }
    virtual int GetTextureMaxSize(int& w, int& h) { return 0; }
    // The device format nearest a wanted one (or a format code), written into result; -1 when
    // the device has no choice of its own to offer.
    virtual int FindTextureFormat(const _DDPIXELFORMAT& wanted, _DDPIXELFORMAT& result)
    {
        return -1;
    }
    virtual int FindTextureFormat(unsigned long code, _DDPIXELFORMAT& result) { return -1; }
    virtual int GetTextureStats(GTextureStats& stats) { return 0; }
    virtual int ReleaseTexture(GTextureHandle& h) { return 0; }
    virtual bool ReleaseTextures(bool reload) { return false; }
    virtual bool ReleaseUnrenderedTextures(int n) { return false; }
    virtual bool ReleaseLargeTextures(int n) { return false; }
    virtual bool GetMaxUsedTextureSize(int& w, int& h, int&) { return false; }
    virtual int SetTextureCurrentMaxSize(int w, int h) { return 0; }
    virtual int GetTextureCurrentMaxSize(int& w, int& h) { return 0; }
    virtual int DeleteTextures() { return 0; }
    virtual bool DeleteUnusedTextures() { return false; }
    virtual bool OnTextureMemoryOverflow(GTexture& t) { return false; }
    virtual int SetTexturingDiffuseColor(int) { return 0; }
    virtual int SetMaxTexUnit(unsigned n) { return 0; }

    // Device events.
    virtual int OnDeviceReset(GRenderDevice*) { return 0; }
    virtual int OnDeviceLost(GRenderDevice*) { return 0; }
    virtual int OnDeviceRestored(GRenderDevice*) { return 0; }
    // Objects that do not survive a lost device.
    virtual int ReleaseLostDeviceObjects() { return 0; }

    // Shaders: none in the base.
    virtual int SetVertexShaderOff() { return 0; }
    virtual int GetVertexShaderVersion() { return 0; }
    virtual int SetFragmentShaderOff() { return 0; }
    virtual int GetFragmentShaderVersion() { return 0; }

    // Blending and alpha.
    virtual int SetMaterialAlpha(float alpha) = 0;
    virtual int SetMaterialAlphaOff() = 0;
    virtual int SetGlobalAlpha(float alpha);
    virtual float GetGlobalAlpha() const;
    virtual int SetAlphaFunc(GCMPFUNC func, float reference) = 0;
    virtual int SetBlendFunc(GBLEND source, GBLEND destination) = 0;
    virtual int SetBlendFuncSeparate(GBLEND source, GBLEND destination, GBLEND alphaSource,
                                     GBLEND alphaDestination) = 0;
    virtual int SetBlendOp(GBLENDOP op) = 0;
    virtual int SetBlendColor(const RGBAColor& color) = 0;

    // Points and lines.
    virtual int SetPointSize(float size) = 0;
    virtual int SetLineStyle(int style, float width) = 0;
    virtual int SetLineWidth(float width) = 0;

    // Frame.
    virtual GRenderDevice* GetDevice() = 0;
    virtual int GetDeviceType() = 0;
    virtual int BeginScene() = 0;
    virtual int EndScene() = 0;
    virtual int BeginOcclusionQuery(bool maskWrites);
    virtual int EndOcclusionQuery(unsigned long& pixels, bool restoreWrites);

    // 2D renderer, render modes and primitives.
    virtual GRenderer2D* getRenderer2D() = 0;
    virtual int SetRenderMode(GRenderMode mode) = 0;
    virtual const char* GRenderModeLookup(int mode);
    virtual int GRenderModeLookup(const char* name);
    virtual int DrawPolygon3D(int unused, int n, const float* coords, const float* colors,
                              const float* normals, int textureSets, const float** texCoords,
                              unsigned short* indices, int indexCount,
                              const Plane3<float>& plane) = 0;
    virtual int RenderCubeEdges(const Point3<float>& a, const Point3<float>& b) = 0;
    virtual int RenderQuadEdges(float x1, float y1, float z1, float x2, float y2, float z2,
                                float x3, float y3, float z3, float x4, float y4, float z4) = 0;
    virtual int RenderPrimitive(GVertexArray& va, D3DPRIMITIVETYPE type, unsigned first,
                                unsigned count) = 0;
    virtual int RenderIndexedPrimitive(GVertexArray& va, D3DPRIMITIVETYPE type, unsigned count,
                                       const int* indices) = 0;

    // Stores the window size and sets the render size from it (halved in buffer mode 2).
    void SetSize(int width, int height);

    // Framebuffer description, filled at start-up.
    int32_t redBits = 0, greenBits = 0, blueBits = 0, alphaBits = 0, depthBits = 0, stencilBits = 0;
    bool stereoBuffers = false;
    uint32_t colorWriteMask = 15;
    // Factors on the ambient, diffuse, specular and emissive colours of materials and on plain
    // colours (diffuse); colour-filtered stereo passes set them unless ignoreColorFactors.
    RGBAColor colorFactors[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    bool ignoreColorFactors = false;
    // Depth.
    bool depthTest = false;
    bool depthWrite = true;
    GCMPFUNC depthFunc = GCMP_LESS;
    // Stencil.
    bool stencilAvailable = false;
    bool stencilTest = false;
    GSTENCILOP stencilFail = GSTENCILOP_KEEP, stencilDepthFail = GSTENCILOP_KEEP,
               stencilPass = GSTENCILOP_KEEP;
    GCMPFUNC stencilFunc = GCMP_ALWAYS;
    int32_t stencilRef = 0;
    uint32_t stencilMask = 0xFFFFFFFFu;
    uint32_t stencilWriteMask = 0xFFFFFFFFu;
    uint32_t stencilClear = 0;
    int32_t maxClipPlanes = 0;
    bool localViewer = true;
    bool twoSidedLighting = false;
    GRectInt viewport;
    bool scissorOn = false;
    GRectInt scissor;
    bool clippingNeeded = true;
    int32_t windowWidth = -1, windowHeight = -1;
    int32_t renderWidth = -1, renderHeight = -1;
    bool backfaceCulling = true;
    bool frontClockwise = false;
    bool dither = false;
    GShadeMode shadeMode = GSHADE_GOURAUD;
    GFillMode fillMode = GFILL_SOLID;
    GDrawBuffer drawBuffer = GDB_BACK;
    int32_t stereoProjectionMode = 3;
    int32_t bufferMode = 0;
    RGBAColor backgroundColor {0, 0, 0, 1};
    bool litLinesAndPoints = false;
    int32_t maxLights = 8;
    float lightScale = 1.0f;  // factor on every light's intensity (player option)
    bool unlitDrawing = false;
    int32_t maxLightIndex = -1;
    bool lighting = false;
    bool fogOn = false;
    RGBAColor ambientColor {0, 0, 0, 1};
    bool texturing[kMaxTextureUnits] = {};
    float mipMapLodBias = 0.0f;
    int32_t zBias = 0;
    bool textureMatrixIdentity[kMaxTextureUnits] = {true, true, true, true, true, true, true, true};
    uint32_t textureTransformFlags = 0;
    // Texture transforms take the identifiers of the matrices they load from here; never 0.
    uint32_t textureMatrixCounter = 0;
    uint32_t NextTextureMatrixId()
    {
        if (++textureMatrixCounter == 0)
            textureMatrixCounter = 1;
        return textureMatrixCounter;
    }
    bool blendSavedForMaterial = false;
    bool blend = false;
    GBLEND srcBlend = GBLEND_ONE, destBlend = GBLEND_ZERO;
    // The device holds other factors than the stored ones (smoothed lines and points send their
    // own and keep the stored): the stored ones asked for again are sent.
    bool blendFactorsUnsent = false;
    bool separateAlphaBlend = false;
    GBLEND srcBlendAlpha = GBLEND_ONE, destBlendAlpha = GBLEND_ZERO;
    GBLENDOP blendOp = GBLENDOP_ADD;
    RGBAColor blendColor {1, 1, 1, 1};
    bool alphaTest = false;
    float globalAlpha = 1.0f;
    bool globalAlphaInUse = false;
    uint32_t shellFlagsWord = 0;
    bool multiTexture = false;
    uint32_t currentTexUnit = 0;
    uint32_t texUnitsInUse = 0;
    int32_t maxTexUnits = 0;
    // Colour targets a pass may draw into at once.
    uint32_t renderTargetLimit = 1;
    std::string textureOps;
    bool normalizeNormals = false;
    bool localColors = true;
    bool litMaterialsAllowed = false;
    int32_t texEnvMode = 0;
    bool pointAntialiasing = false, lineAntialiasing = false, polygonAntialiasing = false;
    float pointSize = 1.0f;
    uint16_t lineStipplePattern = 0xFFFF;
    int32_t lineStyle = 0;
    float lineWidth = 1.0f;
    GCMPFUNC alphaFunc = GCMP_ALWAYS;
    float alphaRef = 0.0f;
    float materialAlpha = 1.0f;
    GRenderDevice* device = nullptr;
    bool hasBlendEquation = false, hasAutoMipMap = false, hasAnisotropic = false;
    float maxAnisotropy = 1.0f;
    bool hasOcclusionQueries = false;
    bool hasColorWriteMask = false, hasSeparateBlendFunc = false;
    // Texture-coordinate generation: one bit per unit whose generation is on, the answer of the
    // generators of the shell being drawn, and whether the device generates coordinates itself.
    uint32_t texGenMask = 0;
    int32_t texGenResult = 0;
    bool hasTexGen = false;
    // Texture switches: 16-bit storage for RGB data, driver compression, driver mip-maps.
    bool texture16Bit = false, compressedTextures = false, autoMipMap = true;
    // Textures not drawn lately are kept (no sweep after frames) while this is on; the player's
    // "textureManager" option switches it off.
    bool keepUnrenderedTextures = true;
    // Frame statistics.
    int32_t framesDrawn = 0, drawCalls = 0, triangles = 0, prevDrawCalls = 0, prevTriangles = 0;
    int32_t occlusionQueries = 0, occlusionQueriesHidden = 0;
    // NURBS surfaces draw nothing while this reads 3. The frame leaves it at 0: a stereo or
    // multi-view method's fourth view must show the same scene as its others.
    int32_t passValue = 0;
};
