// GPlayer: the services of the script engine's roles (IScriptHost, IScriptBrowser and its
// display and navigation sides) that are not player operations of their own: the script node's
// queue and world time, the world's routes, replacement and timed updates, and access to the
// values and holders the Browser methods read and set.

#include "base/Ref.h"
#include "player/CCAD_UI.h"
#include "player/GPlayer.h"
#include "player/GViewController.h"
#include "player/IPlayerControl.h"
#include "player/SnScene.h"
#include "player/SnUpdateCommand.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnRoute.h"
#include "script/SnScript.h"

// --- IScriptHost ---

void GPlayer::QueueEventsProcessed(SnScript* script)
{
    pendingScripts.append(script);
}

// The pointer is to the player's own member, so it must not outlive the player. Term cuts the
// field's connections through DeleteBrowserConnections.
SnField* GPlayer::WorldTimeField()
{
    return &time_changed;
}

bool GPlayer::HasSceneInfo() const
{
    return sceneInfo != nullptr;
}

// --- IScriptBrowser: the world ---

IBrowserContext* GPlayer::GetContext()
{
    return this;
}

SnNode* GPlayer::GetBrowserNode()
{
    return this;
}

SnNode* GPlayer::GetWorldNode()
{
    return getWorld();
}

GString GPlayer::InstallDirectory() const
{
    return GetInstallDirectory();
}

bool GPlayer::AddVrmlToWorld(const char* text, GReporter* reporter, SnNode* group)
{
    SnScene* world = getWorld();
    // Without a world the answer is false and the text is not parsed.
    return world && world->addVrmlFromString(text, reporter, group);
}

// Builds a complete scene on the side and hands it over as the last step, so a fill that throws
// leaves no replacement requested. The local Ref holds the scene while it is being filled.
void GPlayer::ReplaceWorld(const std::function<void(SnMFNode& children)>& fill, const char* baseUrl)
{
    Ref<SnScene> scene(new SnScene);
    scene->attachBrowser(this);
    // The new world keeps the names of the one it replaces, and its relative URLs resolve where
    // the script's own do.
    if (SnScene* world = getWorld()) {
        scene->SetUrl(world->GetUrl());
        scene->SetBaseUrl(world->GetHomeUrl());
    }
    // A base URL from the caller wins over the inherited one; null or an empty text keeps what was
    // inherited. This must stay before fill, so that what the callback creates finds the scene's
    // browser and URLs in place.
    if (baseUrl && *baseUrl)
        scene->SetBaseUrl(baseUrl);
    fill(scene->children);
    RequestReplaceWorld(scene.get());
}

void GPlayer::AddWorldRoute(SnNode* from, int out, SnNode* to, int in, bool trace)
{
    if (SnScene* world = getWorld())
        world->addRoute(from, out, to, in, trace);
}

void GPlayer::DeleteWorldRoute(SnNode* from, int out, SnNode* to, int in)
{
    SnScene* world = getWorld();
    // With no world nothing is deleted, not even by the node-level fallback below.
    if (!world)
        return;
    // The pattern is a throwaway route that carries the four end-point values for findRoute. A
    // match is deleted through the world; a route the world does not find goes to the node-level
    // deleteRoute with the same four values.
    Ref<SnRoute> pattern(new SnRoute);
    pattern->set(from, out, to, in);
    if (SnRoute* route = world->findRoute(pattern.get()))
        world->deleteRoute(route);
    else
        SnNode::deleteRoute(from, out, to, in);
}

// Makes a command that replaces a node's field at the given time or, when an end value is given,
// interpolates to it over duration. The caller gets the command back even when there is no world
// to hold it.
Ref<SnNode> GPlayer::AddFieldUpdate(double time, SnNode* node, int eventIn,
                                    const Ref<SnField>& value, const Ref<SnField>& to,
                                    double duration)
{
    Ref<SnUpdateCommand> command(
        new SnUpdateCommand(time, SnUpdateCommand::replaceField, SnUpdateCommand::positionLast, 0));
    command->at.setValue(time);
    command->node.set(node, false);
    // The index is narrowed to a short, so it must fit in -32768 to 32767.
    command->targetField = short(eventIn);
    command->value = value;
    if (to) {
        command->command = SnUpdateCommand::interpolateField;
        // The start value is a copy, separate from the one in command->value. Here value must not
        // be null, as it is dereferenced; a plain replacement only stores it.
        command->from = Ref<SnField>(value->copy());
        command->to = to;
        command->duration = duration;
    }
    // Without a world the command has no list to join: it is dropped.
    if (SnScene* world = getWorld())
        world->updates.append(command.get());
    return Ref<SnNode>(command.get());
}

// --- IBrowserDisplay ---

float GPlayer::GetWindowAspect() const
{
    return windowAspect.getValue();
}

bool GPlayer::IsRendering() const
{
    return isRendering.getValue();
}

bool GPlayer::QuitPlayer()
{
    IHostLinks* host = GetHostWindow();
    return host && host->QuitPlayer();
}

void GPlayer::SetUiMode(int mode)
{
    if (IHostSettings* host = GetHostWindow())
        host->setUiMode_internal(mode);
}

long GPlayer::GetUiMode() const
{
    IHostSettings* host = GetHostWindow();
    return host ? host->getUiMode_internal() : 0;
}

bool GPlayer::SetCadUIMode(const GString& mode)
{
    CCAD_UI* ui = cadUi.get();
    return ui && ui->SetMode(mode);
}

bool GPlayer::GetCadUIMode(GString& mode) const
{
    CCAD_UI* ui = cadUi.get();
    // The caller's mode keeps its former text when there is no CAD interface, and the false result
    // says so.
    if (!ui)
        return false;
    mode = ui->GetMode();
    return true;
}

void GPlayer::SetRenderBeep(int32_t frequency, int32_t duration)
{
    renderBeepFrequency = frequency;
    renderBeepDuration = duration;
}

void GPlayer::SetBspMode(int32_t mode)
{
    bspMode = mode;
}

void GPlayer::SetBspLoadingMode(int32_t mode)
{
    bspLoadingMode = mode;
}

void GPlayer::SetInactiveInlinesLimit(int32_t limit)
{
    loads.inactiveInlinesLimit = limit;
}

void GPlayer::SetInlineUnloadAge(float seconds)
{
    loads.inlineUnloadAge = seconds;
    loads.inlineUnloadPending = true;
}

// --- IBrowserNavigation ---

CNavigation* GPlayer::GetNavigation()
{
    return navigation;
}

float GPlayer::GetAvatarHeight() const
{
    return avatarHeight;
}

float GPlayer::GetCollisionDistance() const
{
    return collisionDistance;
}

float GPlayer::GetVisibilityLimit() const
{
    return visibilityLimit;
}

float GPlayer::GetVisibilityLimitNear() const
{
    return visibilityLimitNear;
}

float GPlayer::GetStepHeight() const
{
    return stepHeight;
}

void GPlayer::SetViewpointAnimation(bool on)
{
    viewpointAnimation = on;
}

bool GPlayer::GetViewpointAnimation() const
{
    return viewpointAnimation;
}

double GPlayer::GetViewpointAnimationDuration() const
{
    return viewpointAnimationDuration;
}

GCamera* GPlayer::GetGlobalCamera()
{
    return globalCamera;
}

void GPlayer::SetMyAvatar(SnNode* node)
{
    myAvatar.set(node, true);
    BindAvatar(node);
    // Hiding comes after binding and only outside third-person view; in that view this method
    // leaves the avatar's visibility alone.
    if (!thirdPersonView)
        ShowAvatar(false);
}

bool GPlayer::GetThirdPersonView() const
{
    return thirdPersonView;
}
