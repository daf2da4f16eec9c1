#include "render/GglRenderState.h"
#include "render/GglRttTexture.h"

#include <algorithm>

namespace {

GglRenderState::GglRttTexture* AsRtt(GTexture* t)
{
    return dynamic_cast<GglRenderState::GglRttTexture*>(t);
}

}  // namespace

int GglRenderState::GglRttTexture::Release()
{
    if (renderState)
        renderTarget.Release(*renderState);
    name = 0;  // the target deleted the colour texture
    return 0;
}

void GglRenderState::GglRttTexture::Release(GglRenderState& rs)
{
    renderTarget.Release(rs);
    name = 0;
    for (GTexture*& bound : rs.boundTexture)
        if (bound == this)
            bound = nullptr;
}

int GglRenderState::CreateRttTexture(GTextureHandle& h, int, D3DFORMAT colourFormat, D3DFORMAT,
                                     int width, int height, unsigned long)
{
    GglRttTexture* t = AsRtt(h.get());
    if (t) {
        t->Release(*this);
    } else {
        h.Release();
        t = new GglRttTexture;
        if (!textures) {
            textures = t;
        } else {
            t->prev = textures;
            t->next = textures->next;
            if (textures->next)
                textures->next->prev = t;
            textures->next = t;
        }
        h.Take(t);
        --t->refCount;  // the handle's reference is the one the new object starts with
    }
    t->renderState = this;
    t->renderTarget.Forget();
    // A negative size asks for the size of the picture being drawn.
    if (width < 0)
        width = renderWidth > 0 ? renderWidth : windowWidth;
    if (height < 0)
        height = renderHeight > 0 ? renderHeight : windowHeight;
    const GLenum format = GglRenderTarget::ColourFormatOf(int(colourFormat));
    if (!t->renderTarget.Create(*this, width, height, format, "Render to texture")) {
        t->set(GTexture::failed, true);
        return -1;
    }
    t->name = t->renderTarget.Texture();
    t->target = GL_TEXTURE_2D;
    t->width = t->imageWidth = int16_t(std::min(t->renderTarget.Width(), 32767));
    t->height = t->imageHeight = int16_t(std::min(t->renderTarget.Height(), 32767));
    t->set(GTexture::failed, false);
    t->set(GTexture::reloadRequested, false);
    // A picture without alpha is drawn opaque, not queued with the transparent shapes.
    t->set(GTexture::hasAlpha, format != GL_RGB8 && format != GL_LUMINANCE8);
    return 1;
}

int GglRenderState::SetRenderTarget(GTextureHandle& h)
{
    GglRttTexture* t = AsRtt(h.get());
    if (!t || !t->renderTarget.Ok())
        return 0;
    // The texture must not be sampled while it is drawn into.
    if (boundTexture[CurrentUnit()] == t)
        UnbindTexture();
    return t->renderTarget.Bind(*this) ? 1 : 0;
}

int GglRenderState::RestoreRenderTarget(GTextureHandle& h)
{
    GglRttTexture* t = AsRtt(h.get());
    if (!t || !t->renderTarget.Bound())
        return 0;
    t->renderTarget.Restore(*this);
    return 1;
}
