/*
 * Supplies the base texture's answers on image size and texture matrix, and the reference counting
 * behind texture handles.
 */
#include "render/GTexture.h"

GTexture::~GTexture()
{
    stateFlags |= countedForRelease;
}

HRESULT GTexture::QueryInterface(const GUID&, void** out)
{
    if (out)
        *out = nullptr;
    return E_NOINTERFACE;
}

int GTexture::Release()
{
    stateFlags |= countedForRelease;
    return 0;
}

void GTexture::GetSubtextureScale(float& sx, float& sy) const
{
    sx = width > 0 ? float(imageWidth) / float(width) : 1.0f;
    sy = height > 0 ? float(imageHeight) / float(height) : 1.0f;
}

bool GTexture::GetUVWScale(Point3<float>& scale) const
{
    // Scales by texel intervals: an image 65 wide in a texture 129 wide gives 64 / 128 = 0.5.
    // Sizes of 1 are excluded because they would divide by zero.
    if (has(subTexture) && width > 1 && height > 1) {
        scale = Point3<float>(float(imageWidth - 1) / float(width - 1),
                              float(imageHeight - 1) / float(height - 1), 1);
        return true;
    }
    scale = Point3<float>(1, 1, 1);
    return false;
}

bool GTexture::GetTextureMatrix(Matrix& m) const
{
    // Only some entries are written, so m must arrive initialised; without a subtexture its own
    // scale stays.
    if (has(subTexture)) {
        GetSubtextureScale(m.m[0][0], m.m[1][1]);
        m.kind = MK_SCALE;
    }
    // With a vertical scale of 0.75, v becomes 1 - 0.75v, so 0 maps to 1 and 1 to 0.25.
    if (has(flipped)) {
        m.m[3][1] = 1.0f;
        m.m[1][1] = -m.m[1][1];
        m.kind = MK_TRANSLATION | MK_SCALE;
    } else {
        m.m[3][1] = 0.0f;
    }
    return true;
}

float GTexture::OnePixelShift() const
{
    return width > 0 ? 1.0f / float(width) : 1.0f;
}

HRESULT GTextureHandle::QueryInterface(const GUID& iid, void** out)
{
    if (!texture) {
        if (out)
            *out = nullptr;
        return E_POINTER;
    }
    return texture->QueryInterface(iid, out);
}

void GTextureHandle::Take(GTexture* t)
{
    // Counting t before letting go of the old texture keeps it alive when both are the same.
    if (t)
        ++t->refCount;
    Release();
    texture = t;
}

void GTextureHandle::Release()
{
    GTexture* t = texture;
    texture = nullptr;
    if (!t)
        return;
    if (--t->refCount <= 0) {
        t->refCount = 0;
        t->Release();
        if (t->orphaned)
            delete t;
    }
}
