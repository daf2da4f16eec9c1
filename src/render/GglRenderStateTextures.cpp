// The texture registry of the OpenGL render state: one list of every texture object, sharing by
// local path or URL and caller flags, recycling of unreferenced objects, binding with a per-unit
// cache, and the memory policy that releases GPU storage.

#include <algorithm>

#include "media/image/ImageScale.h"
#include "render/GTextureFormat.h"
#include "render/GglTexture.h"

namespace {

using GglTexture = GglRenderState::GglTexture;

GglTexture* AsGl(GTexture* t)
{
    // The cast is unchecked, so whatever is linked into the texture list must be a GglTexture.
    return static_cast<GglTexture*>(t);
}

}  // namespace

// ---- Limits ----

int GglRenderState::GetTextureMaxSize(int& w, int& h)
{
    // These are the device's own limits; GetTextureCurrentMaxSize gives the ones in force now.
    w = textureParameters.deviceMaxWidth;
    h = textureParameters.deviceMaxHeight;
    return 1;
}

int GglRenderState::SetTextureCurrentMaxSize(int w, int h)
{
    textureParameters.SetCurrentMaxSize(w, h);
    // Copied from the parameters and not from w and h, so both places hold the same limits.
    currentMaxTextureWidth = textureParameters.maxWidth;
    currentMaxTextureHeight = textureParameters.maxHeight;
    return 1;
}

int GglRenderState::GetTextureCurrentMaxSize(int& w, int& h)
{
    w = textureParameters.maxWidth;
    h = textureParameters.maxHeight;
    return 1;
}

bool GglRenderState::GetTextureTargetSize(int& w, int& h, int threshold)
{
    const glTextureParameters& p = textureParameters;
    return get_image_2power(w, h, p.minWidth, p.minHeight, p.maxWidth, p.maxHeight, p.square,
                            threshold) != 0;
}

// ---- Objects and binding ----

GglRenderState::GglTexture* GglRenderState::CreateTexture()
{
    auto* t = new GglTexture;
    if (!textures) {
        textures = t;
    } else {
        // As long as the list is not empty its head stays, and the new texture becomes the second
        // member.
        t->prev = textures;
        t->next = textures->next;
        if (textures->next)
            textures->next->prev = t;
        textures->next = t;
    }
    return t;
}

void GglRenderState::SetCubeMapTexGen(unsigned unit, bool on)
{
    // Set again on every cube-map bind: a coordinate generator may have switched it off since.
    if (!on && !cubeMapTexGen[unit])
        return;
    cubeMapTexGen[unit] = on;
    for (GLenum coord : {GL_S, GL_T, GL_R}) {
        if (on)
            glTexGeni(coord, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
    }
    Enable(GL_TEXTURE_GEN_S, on);
    Enable(GL_TEXTURE_GEN_T, on);
    Enable(GL_TEXTURE_GEN_R, on);
}

void GglRenderState::BindTexture(GglTexture& t)
{
    const unsigned unit = CurrentUnit();
    // This comes before the cache test, so a cube map that is already bound still gets its
    // coordinate generation back.
    SetCubeMapTexGen(unit, t.kind == GTexture::kindCubeMap);
    if (boundTexture[unit] == &t)
        return;
    // The unit's old target is switched off so that it does not stay enabled beside the new one.
    // The cleared flag tells callers such as BindProgramTexture to enable texturing again.
    if (texturing[unit] && textureTarget[unit] != t.target) {
        Enable(textureTarget[unit], false);
        texturing[unit] = false;
    }
    glBindTexture(t.target, t.name);
    // The mark is set only by a real bind. When ReleaseUnrenderedTextures gets through the whole
    // list it empties the cache, so a texture still in use is bound, and marked, again.
    t.set(GTexture::boundSinceSweep, true);
    textureTarget[unit] = t.target;
    boundTexture[unit] = &t;
}

void GglRenderState::UnbindTexture()
{
    const unsigned unit = CurrentUnit();
    SetCubeMapTexGen(unit, false);
    if (!boundTexture[unit])
        return;
    if (texturing[unit])
        Enable(textureTarget[unit], false);
    // GL's own binding is left in place; only the target is disabled and the cache entry
    // forgotten.
    boundTexture[unit] = nullptr;
}

int GglRenderState::CreateTexture(GTextureHandle& h, int, D3DFORMAT format, int width, int height,
                                  int, unsigned long flags)
{
    h.Release();
    GglTexture* t = CreateTexture();
    h.Take(t);
    --t->refCount;  // the handle's reference is the one the new object starts with
    // No pixels are passed; loadAllocate is added to the caller's flags to ask for storage alone.
    if (t->Set(*this, int(format), width, height, 4, nullptr, nullptr,
               int(flags) | GTexture::loadAllocate)) {
        BindTexture(*t);
        return 1;
    }
    UnbindTexture();
    return 0;
}

int GglRenderState::SetTexture(GTextureHandle& h, const char* file, const char* fileUrl,
                               int fileFormat, bool reload, GImage* image, int flags)
{
    // Letting go first means that an object held by this handle alone has a count of zero in the
    // search below and can be found again or recycled.
    h.Release();
    const bool named = file && *file;
    GglTexture* freeObject = nullptr;
    for (GTexture* o = textures; o; o = o->next) {
        GglTexture* g = AsGl(o);
        const bool samePath = named && o->path == file;
        // The flags are part of the key: the same path asked for with other flags gets an object
        // of its own.
        if (samePath && g->loadFlags == flags && o->Ok()) {
            h.Take(o);
            if (!reload) {
                BindTexture(*g);
                return o->has(GTexture::failed) ? 0 : 1;
            }
            // The shared object itself is loaded again, so every other handle on it sees the new
            // picture.
            if (g->Set(*this, file, fileFormat, fileUrl, image, flags)) {
                BindTexture(*g);
                return 1;
            }
            return 0;
        }
        // An unreferenced object with the wanted path but other flags is not recycled. The search
        // goes on for a match, so the last free object in the list is the one used.
        if (!samePath && o->refCount == 0)
            freeObject = g;
    }
    GglTexture* t = freeObject;
    if (t) {
        // A recycled object's count is zero, so taking it needs no correction; a new one already
        // starts with one reference, which is why the other branch takes one off.
        h.Take(t);
    } else {
        t = CreateTexture();
        h.Take(t);
        --t->refCount;
    }
    if (t->Set(*this, file, fileFormat, fileUrl, image, flags)) {
        BindTexture(*t);
        return 1;
    }
    UnbindTexture();
    return 0;
}

int GglRenderState::FindTextureByUrl(GTextureHandle& h, const char* fileUrl, int flags)
{
    if (!fileUrl)
        return 0;
    for (GTexture* o = textures; o; o = o->next) {
        // Unlike SetTexture this neither binds nor loads, and without a match the handle keeps
        // what it had.
        if (o->url == fileUrl && AsGl(o)->loadFlags == flags && o->Ok()) {
            h.Take(o);
            return 1;
        }
    }
    return 0;
}

int GglRenderState::SetTexture(GTextureHandle& h, D3DFORMAT format, int width, int height,
                               int bytesPerPixel, unsigned char* pixels, int flags)
{
    // Only an empty handle gets a new object and the allocate flag. Otherwise the object is filled
    // again in place, and others holding it see the change.
    if (!h) {
        GglTexture* t = CreateTexture();
        h.Take(t);
        --t->refCount;
        flags |= GTexture::loadAllocate;
    }
    GglTexture* t = AsGl(h.get());
    if (t->Set(*this, int(format), width, height, bytesPerPixel, pixels, nullptr, flags)) {
        BindTexture(*t);
        return 1;
    }
    UnbindTexture();
    return 0;
}

int GglRenderState::SetTexture(GTextureHandle& h, image_* image, int flags)
{
    if (!h) {
        GglTexture* t = CreateTexture();
        h.Take(t);
        --t->refCount;
        flags |= GTexture::loadAllocate;
    }
    GglTexture* t = AsGl(h.get());
    // On success the texture is left bound to the current unit; on failure the unit is unbound,
    // while the handle keeps its object.
    if (t->Set(*this, image, flags, false)) {
        BindTexture(*t);
        return 1;
    }
    UnbindTexture();
    return 0;
}

int GglRenderState::SetTexture(GTextureHandle& h)
{
    // A texture without a usable GL object leaves the current binding as it was.
    if (!h || !h->Ok())
        return 0;
    BindTexture(*AsGl(h.get()));
    return 1;
}

int GglRenderState::SetCubeMapTexture(GTextureHandle& h, const unsigned char* const faces[6],
                                      int size, int flags)
{
    if (!h) {
        GglTexture* t = CreateTexture();
        h.Take(t);
        --t->refCount;
    }
    GglTexture* t = AsGl(h.get());
    // As with the other loaders, a handle that already holds an object has that object refilled
    // and not replaced.
    if (t->SetCubeMap(*this, faces, size, flags)) {
        BindTexture(*t);
        return 1;
    }
    UnbindTexture();
    return 0;
}

int GglRenderState::SetVolumeTexture(GTextureHandle& h, int width, int height, int depth,
                                     const unsigned char* rgba, int flags)
{
    if (!h) {
        GglTexture* t = CreateTexture();
        h.Take(t);
        --t->refCount;
    }
    GglTexture* t = AsGl(h.get());
    if (t->SetVolume(*this, width, height, depth, rgba, flags)) {
        BindTexture(*t);
        return 1;
    }
    UnbindTexture();
    return 0;
}

int GglRenderState::ReloadTexture(GTextureHandle& h)
{
    GTexture* t = h.get();
    // Lets go only of a texture whose storage was released with a reload request, as
    // ReleaseTextures(true) does. A failed one is kept, so it is not tried again and again. The
    // result is 0 in either case.
    if (t && !t->Ok() && !t->has(GTexture::failed) && t->has(GTexture::reloadRequested))
        h.Release();
    return 0;
}

int GglRenderState::ReleaseTexture(GTextureHandle& h)
{
    // Only the reference is given up. The object stays listed, to be recycled by SetTexture or
    // deleted by DeleteUnusedTextures.
    h.Release();
    return 1;
}

// ---- Deleting and the memory policy ----

void GglRenderState::DeleteTexture(GTexture* t)
{
    if (!t)
        return;
    // A texture that has no predecessor and is not the head is not in the list, and the head is
    // left alone.
    if (t->prev)
        t->prev->next = t->next;
    else if (textures == t)
        textures = t->next;
    if (t->next)
        t->next->prev = t->prev;
    t->next = t->prev = nullptr;
    AsGl(t)->Release(*this);
    // A handle that still counts the object deletes it when it lets go.
    if (t->refCount > 0) {
        // The object outlives its place in the list, so it must not keep a pointer to this render
        // state.
        AsGl(t)->renderState = nullptr;
        t->orphaned = true;
        return;
    }
    delete t;
}

int GglRenderState::DeleteTextures()
{
    GTexture* t = textures;
    textures = nullptr;
    while (t) {
        GTexture* next = t->next;
        t->next = t->prev = nullptr;
        // Without touching GL: the names go with the context.
        AsGl(t)->name = 0;
        AsGl(t)->renderState = nullptr;
        if (t->refCount > 0)
            t->orphaned = true;
        else
            delete t;
        t = next;
    }
    // The cache would otherwise point to deleted objects.
    std::fill(std::begin(boundTexture), std::end(boundTexture), nullptr);
    return 1;
}

bool GglRenderState::DeleteUnusedTextures()
{
    bool freedStorage = false;
    GTexture* t = textures;
    while (t) {
        GTexture* next = t->next;
        if (t->refCount == 0) {
            // This has to be asked before DeleteTexture releases the storage. Textures not counted
            // for release are deleted too, but do not make the result true.
            if (t->Ok() && t->has(GTexture::countedForRelease))
                freedStorage = true;
            DeleteTexture(t);
        }
        t = next;
    }
    return freedStorage;
}

bool GglRenderState::ReleaseTextures(bool reload)
{
    for (GTexture* t = textures; t; t = t->next) {
        // Only the storage goes; objects stay listed and handles stay valid.
        AsGl(t)->Release(*this);
        if (reload)
            t->set(GTexture::reloadRequested, true);
    }
    // A texture loaded again into the same object would match its old cache entry, and BindTexture
    // would skip the needed bind.
    std::fill(std::begin(boundTexture), std::end(boundTexture), nullptr);
    return true;
}

bool GglRenderState::ReleaseUnrenderedTextures(int n)
{
    bool released = false;
    for (GTexture* t = textures; t; t = t->next) {
        // A marked texture loses its mark and is spared this time; it is released by a later sweep
        // if nothing binds it in between.
        if (t->has(GTexture::boundSinceSweep)) {
            t->set(GTexture::boundSinceSweep, false);
            continue;
        }
        if (t->Ok()) {
            AsGl(t)->Release(*this);
            released = true;
            // Stops after n + 1 releases: with n = 2 the count goes 1, 0, -1 and the third release
            // ends the sweep. Textures further down keep their marks.
            if (--n < 0)
                return true;
        } else {
            t->Release();
        }
    }
    std::fill(std::begin(boundTexture), std::end(boundTexture), nullptr);
    return released;
}

bool GglRenderState::ReleaseLargeTextures(int n)
{
    bool released = false;
    for (GTexture* t = textures; t; t = t->next) {
        // Exceeding one limit is enough: with both at 1024, a 2048 x 256 texture is taken. The
        // limits are the current ones from SetTextureCurrentMaxSize, not the device's.
        if (t->width <= textureParameters.maxWidth && t->height <= textureParameters.maxHeight)
            continue;
        if (t->Ok() && t->has(GTexture::countedForRelease)) {
            AsGl(t)->Release(*this);
            released = true;
            if (--n < 0)
                return true;
        } else {
            t->Release();
        }
    }
    std::fill(std::begin(boundTexture), std::end(boundTexture), nullptr);
    return released;
}

bool GglRenderState::GetMaxUsedTextureSize(int& w, int& h, int&)
{
    bool any = false;
    for (GTexture* t = textures; t; t = t->next) {
        if (!t->Ok())
            continue;
        // The caller's w and h take part in the maximum, so they must be set beforehand. They stay
        // unchanged when no texture is usable.
        w = std::max<int>(w, t->width);
        h = std::max<int>(h, t->height);
        any = true;
    }
    return any;
}

bool GglRenderState::OnTextureMemoryOverflow(GTexture&)
{
    // Textures nobody holds go first, as no handle loses its picture. Only when that frees no
    // counted storage are up to three oversized ones released.
    if (DeleteUnusedTextures())
        return true;
    return ReleaseLargeTextures(2);
}

int GglRenderState::FindTextureFormat(const _DDPIXELFORMAT&, _DDPIXELFORMAT& result)
{
    // An RGB format of 24 bits or more is kept as it is, so 32 bits pass while 16 bits are
    // replaced by 24-bit RGB. Both paths return -1; the answer is in result.
    if ((result.flags & _DDPIXELFORMAT::rgb) && result.rgbBitCount >= 24)
        return -1;
    result.flags = _DDPIXELFORMAT::rgb;
    result.rgbBitCount = 24;
    result.redMask = 0xff0000;
    result.greenMask = 0x00ff00;
    result.blueMask = 0x0000ff;
    return -1;
}
