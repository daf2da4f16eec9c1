// GPlayer: profile settings, the user's persistent settings by "Section.name" key. The host
// window answers first; what it does not answer comes from the user's profile file. Read once
// during start-up; nothing is written back.

#include "geometry/GShell.h"
#include "player/GPlayer.h"
#include "player/GViewController.h"
#include "render/GRenderState.h"
#include "render/GTime.h"
#include "render/GglRenderState.h"

namespace {

// Sub-mesh sizes at or below this leave the limit alone.
constexpr int kProfileSmallestSubMesh = 8;
// Smallest accepted purge fraction and tessellation scale.
constexpr float kProfileSmallestFraction = 0.001f;

}  // namespace

// One body serves the four typed GetProfile overloads, T choosing the matching overload of the
// host and the store. The file is loaded only when a key first gets past the host, so a host that
// answers every key spares the read. The bool tells whether value was answered; callers must not
// rely on value after false.
template <class T>
static bool AskProfile(GPlayer& player, GViewController* host, GProfileStore& store,
                       const char* key, T& value)
{
    if (host && host->GetProfile(key, value))
        return true;
    if (!store.IsLoaded())
        store.Load(GProfileStore::DefaultPath().getString(), player.GetReporter());
    return store.Get(key, value);
}

bool GPlayer::GetProfile(const char* key, int& value)
{
    return AskProfile(*this, hostWindow, profileStore, key, value);
}

bool GPlayer::GetProfile(const char* key, float& value)
{
    return AskProfile(*this, hostWindow, profileStore, key, value);
}

bool GPlayer::GetProfile(const char* key, double& value)
{
    return AskProfile(*this, hostWindow, profileStore, key, value);
}

bool GPlayer::GetProfile(const char* key, GString& value)
{
    return AskProfile(*this, hostWindow, profileStore, key, value);
}

// v and f are scratch shared by all the keys, so each is meaningful only inside the branch whose
// GetProfile answered true. Most keys that are missing or out of range leave their setting as it
// was.
void GPlayer::GetProfileSettings()
{
    int v = 0;
    float f = 0;
    if (GetProfile("General.exactCollision", v))
        exactCollision = v > 0;
    if (GetProfile("General.fullscreenWindowed", v))
        fullScreenWindowed = v > 0;
    // Acts only on a real change: with textures already on, a stored 1 leaves textureMode alone,
    // while a stored 0 releases the device objects and sets the mode to 0.
    if (GetProfile("Performance.useTextures", v) && (v >= 1) != useTextures) {
        useTextures = v >= 1;
        if (useTextures) {
            textureMode = 2;
        } else {
            ReleaseDeviceObjects();
            textureMode = 0;
        }
    }
    // The same change test as for textures, but switching movies off needs only a redraw, not the
    // release of device objects.
    if (GetProfile("Performance.useMovies", v) && (v >= 1) != useMovies) {
        useMovies = v >= 1;
        if (useMovies) {
            movieMode = 2;
        } else {
            setRedraw();
            movieMode = 0;
        }
    }
    if (GetProfile("Performance.useBackground", v))
        useBackground = v > 0;
    // An exponent, as the option stores it, not a size in pixels.
    if (GetProfile("Performance.maxTextureSize", v))
        SetMaxUserTextureSize(v);
    // The device limit is applied before the minimum is tested. A stored 65535 with a device limit
    // of 4096 sets 4096; a stored 8 changes nothing. Without a render state the cast gives null
    // and the stored value is used unclamped. The limit belongs to GShell, not to this player.
    if (GetProfile("Performance.maxVerts", v)) {
        // A sub-mesh never holds more vertices than the device takes in one ranged draw.
        if (const auto* gl = dynamic_cast<const GglRenderState*>(renderState);
            gl && gl->maxElementsVertices > 0 && gl->maxElementsVertices < v)
            v = gl->maxElementsVertices;
        if (v > kProfileSmallestSubMesh)
            GShell::maxSubMeshVertices = v;
    }
    // A missing, zero or negative factor sets the scale back to 1 instead of keeping the former
    // value.
    lodScale = GetProfile("Performance.visbilityFactor", f) && f > 0 ? f : 1.0f;
    if (GetProfile("Performance.inactiveInlinesLimit", v) && v > 0)
        loads.inactiveInlinesLimit = v;
    if (GetProfile("Performance.inactiveInlinesPurge", f) && f >= kProfileSmallestFraction)
        loads.inactiveInlinesPurge = f;
    // Sets both font flags, so it has to come before the 2D key, which may then override one of
    // them: 1 here and 0 there leaves fontTexture on and fontTexture2D off.
    if (GetProfile("Performance.fontTextures", v)) {
        fontTexture = fontTexture2D = v > 0;
        if (v <= 0)
            fontTextures.removeUnused(1);
    }
    if (GetProfile("Performance.fontTextures2D", v)) {
        fontTexture2D = v > 0;
        if (v < 1)
            fontTextures.removeUnused(1);
    }
    if (GetProfile("Performance.viewCulling", v))
        viewCulling = v > 0;
    if (GetProfile("Performance.occlusionCulling", v))
        frame.occlusionCulling = v > 0;
    if (GetProfile("Performance.occlusionVisiblePixels", v))
        frame.occlusionVisiblePixels = v >= 1 ? v : 0;
    if (GetProfile("Performance.preloadInlines", v))
        loads.preloadInlines = v > 0;
    if (GetProfile("Performance.maxInlineDepth", v))
        loads.maxInlineDepth = v > 0 ? v : 0;
    // The target kept is what the frame rate controller answers, not the stored number itself.
    if (GetProfile("Nurbs.targetFps", v) && v > 0)
        frame.NurbsTargetFps = frame.frameRateController.Initialize(float(v));
    if (GetProfile("Nurbs.tessellationMode", v) && v >= 0)
        frame.NurbsTessellationMode = v;
    if (GetProfile("Nurbs.tessellationScale", f) && f >= kProfileSmallestFraction)
        frame.NurbsTesselationScale = f;
    if (GetProfile("Performance.timerMode", v))
        GTime::SetTimerMode(v);
    if (GetProfile("Performance.useDX9ImageReaderPNG", v))
        useDX9ImageReaderPNG = v > 0;
    if (GetProfile("Performance.useDX9ImageReader", v))
        useDX9ImageReader = v > 0;
    if (GetProfile("Performance.useDX9PoolDefault", v))
        useDX9PoolDefault = v > 0;

    // The driver section of the OpenGL device, the only kind this platform makes.
    if (renderDeviceType != kProfileOpenGLDevice)
        return;
    if (GetProfile("OpenGL.dither", v)) {
        dithering = v != 0;
        // The device is told only when its own dither state differs from the setting.
        if (renderState && renderState->dither != dithering) {
            renderState->dither = dithering;
            renderState->SetDither();
        }
        setRedraw();
    }
    if (GetProfile("OpenGL.textureFiltering", v)) {
        smooth = v != 0;
        if (renderState)
            renderState->SetTextureFiltering(smooth, mipmap, textureAnisotropy);
    }
    f = 1.0f;
    if (GetProfile("OpenGL.textureAnisotropy", f))
        textureAnisotropy = f;
    // Comes after the anisotropy is read, because SetTextureFiltering takes all three values
    // together and this call then passes the new one.
    if (GetProfile("OpenGL.textureMipMap", v)) {
        mipmap = v != 0;
        if (renderState)
            renderState->SetTextureFiltering(smooth, mipmap, textureAnisotropy);
    }
}
