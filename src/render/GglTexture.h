#pragma once
// GglRenderState::GglTexture: the OpenGL texture object. It is defined in one of three ways
// (from an image file or a picture decoded from it, from raw pixels of a surface format, or
// from an image record), each binding it on the current unit and uploading through the render
// state's size rules, and released by deleting its GL name while the object stays listed.

#include "render/GglRenderState.h"

class GImage;

class GglRenderState::GglTexture : public GTexture {
public:
    // From an image file, or a picture already decoded from it; true on success.
    bool Set(GglRenderState& rs, const char* path, int fileFormat, const char* url, GImage* image,
             int flags);
    // From raw pixels (null pixels allocate storage only); true on success.
    bool Set(GglRenderState& rs, int format, int width, int height, int bytesPerPixel,
             unsigned char* pixels, const char*, int flags);
    // From an image record; true on success.
    bool Set(GglRenderState& rs, image_* image, int flags, bool);
    // A cube map from six square RGBA faces (+x, -x, +y, -y, +z, -z); true on success.
    bool SetCubeMap(GglRenderState& rs, const unsigned char* const faces[6], int size, int flags);
    // A volume from RGBA slices; true on success.
    bool SetVolume(GglRenderState& rs, int width, int height, int depth, const unsigned char* rgba,
                   int flags);
    // Brings a decoded picture to the render state's rules and uploads it into the bound
    // texture; true on success.
    bool LoadTextureSurf(int fileFormat, GglRenderState& rs, GImage* image, int flags, int& alpha,
                         int& alphaTest, int& isGray);

    bool Ok() const override { return name != 0; }
    // Deletes the GL name through the render state that made it; counts for release.
    int Release() override;
    // Deletes the GL name; no longer counts for release.
    virtual void Release(GglRenderState& rs);

    void GetSubtextureScale(float& sx, float& sy) const override;
    bool GetUVWScale(Point3<float>& scale) const override;
    bool GetTextureMatrix(Matrix& m) const override;
    float OnePixelShift() const override;

    int32_t loadFlags = 0;
    GLenum target = GL_TEXTURE_2D;
    GLuint name = 0;
    GglRenderState* renderState = nullptr;

private:
    // Clears the memory source, records the flags, makes a name when there is none and binds
    // the texture enabled on the current unit with the parameters' filters and wrap.
    void CommonSetup(GglRenderState& rs, int& flags, bool mayBeRectangle);
    // Resets the object for a definition on target wanted (a new GL name when its name was
    // bound to another target) and binds it enabled on the current unit, clamped and linear.
    void BindOn(GglRenderState& rs, GLenum wanted, int flags);
    // Generates a fresh GL name on GL_TEXTURE_2D.
    void NewName(GglRenderState& rs, int& flags);
    // The filters of a texture without mip-maps follow the render state's linear or nearest
    // choice; a mip-mapped one takes the render state's filters.
    void SetOwnFilters(GglRenderState& rs);
    // Whether mip-maps are wanted, and whether the driver makes them.
    bool WantsMipmaps(const GglRenderState& rs, int flags) const;
    bool DriverMakesMipmaps(const GglRenderState& rs, int flags) const;
    bool Compresses(const GglRenderState& rs, int flags) const;
    // Releases the GPU texture and marks the definition failed; answers false.
    bool Fail(GglRenderState& rs);
};
