// GPlayer: answers to the render device's events, the sound switch, and the thin services
// through which the player talks to its host window.

#include "base/GReporter.h"
#include "nodes/grouping/SnAnchor.h"
#include "player/GPlayer.h"
#include "player/GViewController.h"
#include "player/ISoundDevice.h"
#include "player/SnSceneInfo.h"
#include "render/GRenderMethod.h"
#include "render/GRenderMethodStereo.h"
#include "render/GRenderState.h"
#include "resources/GResourceManager.h"
#include "script/SnScript.h"

#include <cstring>
#include <strings.h>

// Keeps the player's drawing objects in step with the life of the render device, and links the
// player to its host window, sound device and console. Device events fan out to the resource
// manager, the render state and whichever render methods exist, and each of these may be absent.
// Destroying the device releases what depends on it, while a restore brings the state back before
// the methods that draw with it. Host requests do nothing when there is no window.
void GPlayer::OnDeviceCreated(GRenderDevice*)
{
    renderReset = true;
}

void GPlayer::OnDeviceDestroy(GRenderDevice*)
{
    ReleaseDeviceObjects();
}

void GPlayer::OnDeviceReset(GRenderDevice* device)
{
    // Movie surfaces go first, before the methods, resources and render state hear of the reset.
    if (sceneInfo)
        sceneInfo->ReleaseMovieSurfaces();
    if (renderState)
        for (GRenderMethod* method : DeviceRenderMethods())
            method->OnDeviceReset(renderState);
    if (resourceManager)
        resourceManager->OnDeviceReset(device);
    if (renderState)
        renderState->OnDeviceReset(device);
}

void GPlayer::OnDeviceLost(GRenderDevice* device)
{
    // Resources are told before the render state here; OnDeviceRestored runs the opposite way,
    // state first and then resources.
    if (resourceManager)
        resourceManager->OnDeviceLost(device);
    if (renderState)
        renderState->OnDeviceLost(device);
}

void GPlayer::OnDeviceRestored(GRenderDevice* device)
{
    if (renderState)
        renderState->OnDeviceRestored(device);
    if (resourceManager)
        resourceManager->OnDeviceRestored(device);
    InitDefaultNodes();
    if (!renderState)
        return;
    // State and camera are set again before the methods are told, since each of them receives this
    // render state. The camera follows the view in use: third person or global.
    renderState->SetState();
    renderState->SetCamera(thirdPersonView ? thirdPersonCamera : globalCamera, GDB_BACK);
    for (GRenderMethod* method : DeviceRenderMethods())
        method->OnDeviceRestored(renderState);
}

std::vector<GRenderMethod*> GPlayer::DeviceRenderMethods() const
{
    std::vector<GRenderMethod*> methods;
    // The casts give the braced list one element type, which the loop needs. Null methods are left
    // out, so callers can use every entry unchecked.
    for (GRenderMethod* method :
         {static_cast<GRenderMethod*>(stereoRenderMethod),
          static_cast<GRenderMethod*>(solidEdgesRenderMethod), dummyRenderMethod})
        if (method)
            methods.push_back(method);
    return methods;
}

void GPlayer::ReleaseDeviceObjects()
{
    if (resourceManager)
        resourceManager->OnDeviceDestroy(renderDevice);
    if (!renderState)
        return;
    // Term is handed the render state, so the methods finish before that state drops its own
    // device objects, materials and textures.
    for (GRenderMethod* method : DeviceRenderMethods())
        method->Term(renderState);
    renderState->ReleaseLostDeviceObjects();
    renderState->ReleaseTexturedMaterials();
    renderState->DeleteUnusedTextures();
    if (sceneInfo)
        sceneInfo->ReleaseMovieSurfaces();
}

int GPlayer::InitializeSound()
{
    // The pending flag makes this run once per request: a second call finds it cleared and leaves
    // the device alone.
    if (soundInitPending) {
        if (soundDevice)
            soundDevice->Release();
        soundDevice = nullptr;
        soundInitPending = false;
    }
    return 0;
}

void GPlayer::ReleaseSound()
{
    // No sound device is made on this platform; one a subclass made is let go here.
    if (!soundDevice)
        return;
    soundDevice->Shutdown();
    soundDevice->Release();
    soundDevice = nullptr;
}

ISoundDevice* GPlayer::GetSoundDevice()
{
    // InitializeSound above assigns no new device, so the result can still be null and callers
    // must check it.
    if (!soundDevice && useSound)
        InitializeSound();
    return soundDevice;
}

bool GPlayer::SetUseSound(bool on)
{
    // An existing device is shut down and released before sound is marked off, so GetSoundDevice
    // no longer finds the old one.
    if (!on && soundDevice)
        ReleaseSound();
    useSound = on;
    if (!on) {
        soundMode = 0;
    } else {
        // Every Sound node sets its sound up again on its next update.
        if (sceneInfo)
            sceneInfo->TermSoundNodes();
        soundMode = 2;
        Redraw();
    }
    return useSound;
}

int GPlayer::Redraw()
{
    if (hostWindow)
        hostWindow->Redraw();
    return 0;
}

int GPlayer::ExecuteAnchorNode(SnNode* anchor)
{
    // Only a node of the SnAnchor type goes to the host; anything else returns 0.
    if (!hostWindow || !anchor || !anchor->IsA(SnAnchor::info))
        return 0;
    return hostWindow->ExecuteAnchorNode(anchor);
}

void GPlayer::Message(const char* text, int type)
{
    if (hostWindow)
        hostWindow->Message(text, type);
}

void GPlayer::Print(const char* line)
{
    if (hostWindow)
        hostWindow->Print(line);
}

void GPlayer::ShowConsole(bool show, bool second)
{
    if (GReporter* reporter = GetReporter())
        reporter->Show(show, second);
}

bool GPlayer::IsConsoleShown() const
{
    GReporter* reporter = GetReporter();
    return reporter && reporter->IsShown();
}

void GPlayer::GetScriptPermissions(SnScript* script, const char* url)
{
    if (!script)
        return;
    // A script read from this machine keeps full permission; any other origin (a download, a
    // data: URL, an unknown scheme) gets none.
    const char* colon = url ? std::strchr(url, ':') : nullptr;
    const char* slash = url ? std::strchr(url, '/') : nullptr;
    // A colon starts a scheme only after at least two characters and before any slash. In
    // "C:/w/a.js" the colon is at index 1, so it is a drive letter; in "w/a:b.js" the slash at 1
    // precedes the colon at 3, so it is a path; "http:" has its colon at 4 and counts as a scheme.
    const bool hasScheme = colon && colon - url > 1 && (!slash || colon < slash);
    // A null or empty url fails the first tests and ends with no permission. The file: comparison
    // ignores case.
    const bool local = url && *url && (!hasScheme || strncasecmp(url, "file:", 5) == 0);
    script->permissionLevel = local ? kScriptPermissionFull : kScriptPermissionNone;
}
