#pragma once
// GglRenderState: the OpenGL implementation of the render state. Every OpenGL call goes through
// the GOpenGLCalls table it carries; each setter stores its value first and then sends it, so
// SetContextAll can send the whole stored state again.

#include <string>
#include <vector>

#include "render/GOpenGLCalls.h"
#include "render/GRenderState.h"

class GglRenderState : public GRenderState, public GOpenGLCalls {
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

  // Faces and depth.
  int SetCulling(bool cull, bool clockwise) override;
  int SetZBuffer() override;
  int SetZWrite() override;
  int SetDepthFunc(GCMPFUNC func) override;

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

  // Viewport and buffers.
  int SetRenderSize(int width, int height) override;
  using GRenderState::SetViewport;
  using GRenderState::GetViewport;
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
  int ReleaseLostDeviceObjects() { return 0; }

  // Applies one boolean capability through the disable/enable pair.
  void Enable(GLenum cap, bool on) { enableTable[on ? 1 : 0](cap); }

  struct MaterialRecord {
    RGBAColor ambient{0, 0, 0, 1}, diffuse{0, 0, 0, 1}, specular{0, 0, 0, 1}, emissive{0, 0, 0, 1};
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
  RGBAColor currentColor{0, 0, 0, 1};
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
  bool hasTexEnvAdd = false, hasLodBias = false, hasTexEnvCombine = false, hasTexEnvDot3 = false;
  bool hasMultitexture = false, hasSeparateSpecular = false, hasTexgenReflection = false;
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
  RGBAColor fogColor{0, 0, 0, 1};
  GLenum fogHint = GL_DONT_CARE;
  GLenum fogDistanceMode = GL_EYE_PLANE;
  GLuint boundTexture[kMaxTextureUnits] = {};
  // The camera's view matrix and the model-view and projection matrices read back after
  // SetCamera, in OpenGL memory order, each with its kind (0x3f general once read back).
  GLfloat viewMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  GLfloat modelViewMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  GLfloat projectionMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  uint8_t modelViewKind = 0, projectionKind = 0;

 private:
  bool HasExtension(const char* name) const;
  bool IsDummyDrawRange() const;
  bool IsDummyActiveTexture() const;
  bool IsVersionAtLeast(int major, int minor) const;
  void ResetDrawRange();
  void ApplyLineAntialiasing();
  void SetTextureOps();
  int CopyToFrontBuffer(bool halfResolution);
};
