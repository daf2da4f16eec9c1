#include "render/GglRenderState.h"
#include "render/GglRttTexture.h"

#include <algorithm>
#include <cmath>

#include "base/GReporter.h"

namespace {

GglRenderState::GglRttTexture* AsRtt(GTexture* t)
{
    return dynamic_cast<GglRenderState::GglRttTexture*>(t);
}

constexpr int kTypeRectangle = 2, kTypeDepth = 4, kTypeCube = 5;

GglRenderTarget::Shape ShapeOf(int type, unsigned long flags)
{
    if (type == kTypeRectangle || (flags & GglRenderState::kRttRectangle))
        return GglRenderTarget::Shape::rectangle;
    if (type == kTypeCube || (flags & GglRenderState::kRttCube))
        return GglRenderTarget::Shape::cube;
    if (type == kTypeDepth || (flags & GglRenderState::kRttDepth))
        return GglRenderTarget::Shape::depth;
    return GglRenderTarget::Shape::plain;
}

uint8_t KindOf(GglRenderTarget::Shape shape)
{
    switch (shape) {
    case GglRenderTarget::Shape::rectangle:
        return GTexture::kindRectangle;
    case GglRenderTarget::Shape::depth:
        return GTexture::kindDepth;
    case GglRenderTarget::Shape::cube:
        return GTexture::kindCubeMap;
    default:
        return GTexture::kindPlain;
    }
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

int64_t GglRenderState::RenderTargetBytes() const
{
    int64_t total = 0;
    for (GTexture* t = textures; t; t = t->next)
        if (auto* rtt = AsRtt(t))
            total += rtt->renderTarget.Bytes();
    return total;
}

GglRenderState::RenderTargetsAsked::RenderTargetsAsked(GglRenderState* state, int count)
    : rs(state), savedCount(state ? state->renderTargetsAsked : 0),
      savedShare(state ? state->askedShare : 0)
{
    if (!rs)
        return;
    rs->renderTargetsAsked = std::max(count, 0);
    rs->askedShare = 0;
}

GglRenderState::RenderTargetsAsked::~RenderTargetsAsked()
{
    if (!rs)
        return;
    rs->renderTargetsAsked = savedCount;
    rs->askedShare = savedShare;
}

bool GglRenderState::FitRenderTargetBudget(const GglRenderTarget::Format& format, int& width,
                                           int& height, const char* purpose, int64_t held)
{
    int w = width, h = height;
    GglRenderTarget::Format planned = format;
    if (!GglRenderTarget::PlannedSize(*this, planned, w, h))
        return true;  // nothing would be made; creation says why
    const int64_t others = RenderTargetBytes();
    if (others == 0)  // the targets of an earlier world are gone
        renderTargetBudgetSaid = renderTargetLeftOutSaid = false;
    const int64_t wanted = GglRenderTarget::BytesOf(planned, w, h);
    const int64_t left = renderTargetBudget - others;
    // This target and those asked for with it that are still to come, taken as alike: all of
    // them whole, or all shrunk to one share. A target asked alone is whole only while it
    // leaves room for the smallest one: otherwise the targets asked after it find nothing.
    const int asked = std::max(renderTargetsAsked, 1);
    const int64_t room = renderTargetsAsked > 0
        ? 0
        : GglRenderTarget::BytesOf(planned, kBudgetMinSide, kBudgetMinSide);
    if (askedShare == 0 && left > 0 && wanted <= left / asked &&
        (room == 0 || wanted <= left - room))
        return true;
    // The browser's, also in a frame drawn before its clock made it the current reporter.
    GReporter* reporter = Reporter();
    if (!renderTargetBudgetSaid && reporter)
        reporter->Warning("%s: the world's render targets would hold more than %lld MB; "
                          "targets past that are made smaller",
                          purpose, static_cast<long long>(renderTargetBudget >> 20));
    renderTargetBudgetSaid = true;
    // Left out: said once as an error, as the picture it would hold is missing.
    auto leaveOut = [&]() {
        if (!renderTargetLeftOutSaid && reporter)
            reporter->Error("%s: no room is left for a render target of %d x %d within "
                            "the world's %lld MB; it is not made",
                            purpose, width, height,
                            static_cast<long long>(renderTargetBudget >> 20));
        renderTargetLeftOutSaid = true;
        return false;
    };
    if (left <= 0)
        return leaveOut();
    // One share for each of them and one kept for the targets asked later; made again, a
    // target keeps what it held when that is still there.
    const int64_t share = askedShare > 0 ? std::min(askedShare, left)
                                         : std::max(left / (asked + 1), std::min(held, left));
    if (renderTargetsAsked > 0)
        askedShare = share;
    if (wanted <= share)
        return true;
    // Memory goes with the area: both sides shrink by the square root of the share.
    const double scale = std::sqrt(double(share) / double(wanted));
    w = int(double(w) * scale);
    h = int(double(h) * scale);
    while (w > 0 && h > 0 && GglRenderTarget::BytesOf(planned, w, h) > share) {
        w = w * 15 / 16;
        h = h * 15 / 16;
    }
    if (w < kBudgetMinSide || h < kBudgetMinSide)
        return leaveOut();
    width = w;
    height = h;
    return true;
}

int GglRenderState::CreateRttTexture(GTextureHandle& h, int type, D3DFORMAT colourFormat,
                                     D3DFORMAT depthFormat, int width, int height,
                                     unsigned long flags)
{
    GglRttTexture* t = AsRtt(h.get());
    const int64_t held = t ? t->renderTarget.Bytes() : 0;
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
    GglRenderTarget::Format format;
    format.shape = ShapeOf(type, flags);
    format.colour = GglRenderTarget::ColourFormatOf(int(colourFormat));
    format.depth = GglRenderTarget::DepthFormatOf(int(depthFormat));
    format.mipmaps = (flags & kRttMipmaps) != 0;
    const char* purpose = "Render to texture";
    const bool fits = FitRenderTargetBudget(format, width, height, purpose, held);
    if (renderTargetsAsked > 0)
        --renderTargetsAsked;
    if (!fits) {
        t->set(GTexture::failed, true);
        return -1;
    }
    if (!format.depth)
        t->renderTarget.SayOnce(GglRenderTarget::kSaidUnknownDepth, purpose,
                                "%d names no depth format; the default one is used",
                                int(depthFormat));
    if (!t->renderTarget.Create(*this, width, height, format, purpose)) {
        t->set(GTexture::failed, true);
        return -1;
    }
    const GglRenderTarget& made = t->renderTarget;
    t->name = made.Texture();
    t->target = made.TextureTarget();
    t->kind = KindOf(made.MadeShape());
    t->width = t->imageWidth = int16_t(std::min(made.Width(), 32767));
    t->height = t->imageHeight = int16_t(std::min(made.Height(), 32767));
    t->set(GTexture::failed, false);
    t->set(GTexture::reloadRequested, false);
    t->set(GTexture::mipmapped, made.Mipmapped());
    // A picture without alpha is drawn opaque, not queued with the transparent shapes.
    t->set(GTexture::hasAlpha,
           made.MadeShape() != GglRenderTarget::Shape::depth && format.colour != GL_RGB8 &&
               format.colour != GL_LUMINANCE8);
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

int GglRenderState::SetRenderTargetFace(GTextureHandle& h, int face)
{
    GglRttTexture* t = AsRtt(h.get());
    return t && t->renderTarget.SelectFace(*this, face) ? 1 : 0;
}

int GglRenderState::SetRenderTarget(int count, GTextureHandle* handles, GTextureHandle& depth)
{
    if (count <= 0 || !handles)
        return 0;
    GglRenderTarget* colours[GglRenderTargetSet::kMaxTargets] = {};
    count = std::min(count, GglRenderTargetSet::kMaxTargets);
    for (int i = 0; i < count; ++i) {
        GglRttTexture* t = AsRtt(handles[i].get());
        colours[i] = t ? &t->renderTarget : nullptr;
        if (t && boundTexture[CurrentUnit()] == t)
            UnbindTexture();
    }
    GglRttTexture* d = AsRtt(depth.get());
    return targetSet.Bind(*this, colours, count, d ? &d->renderTarget : nullptr) ? 1 : 0;
}

int GglRenderState::RestoreRenderTarget(GTextureHandle& h)
{
    GglRttTexture* t = AsRtt(h.get());
    if (t && targetSet.Bound() && targetSet.First() == &t->renderTarget) {
        targetSet.Restore(*this);
        return 1;
    }
    if (!t || !t->renderTarget.Bound())
        return 0;
    t->renderTarget.Restore(*this);
    return 1;
}
