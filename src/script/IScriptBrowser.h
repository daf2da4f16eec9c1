#pragma once
// IScriptBrowser: what the script Browser object asks of the browser: its identity, the world's
// replacement and its routes, the nodes made from text and URLs, loadURL, the console, node
// paths, timed field updates and the navigator nodes; with the display and navigation sides of
// the Browser extensions. Time, URLs, the world, the reporter and messages come from the
// browser's IBrowserContext.
//
// The player implements it. The Browser global holds the player as a node; scripts reach this
// interface from that node or from their context by cross-cast, so the script engine builds and
// links below the player.

#include <functional>

#include "base/GString.h"
#include "base/Ref.h"
#include "render/IBrowserContext.h"
#include "scenegraph/SnNode.h"
#include "script/IBrowserDisplay.h"
#include "script/IBrowserNavigation.h"

class GReporter;
class SnField;
class SnMFNode;
class SnMFString;
class SnMFUrl;
class SnSFPath;

class IScriptBrowser : public IBrowserDisplay, public IBrowserNavigation {
public:
    // The browser a node is (the Browser node), or a context's; null for anything else.
    static IScriptBrowser* From(SnNode* node) { return dynamic_cast<IScriptBrowser*>(node); }
    static IScriptBrowser* From(IBrowserContext* context)
    {
        return dynamic_cast<IScriptBrowser*>(context);
    }

    // The browser as a context and as the Browser node.
    virtual IBrowserContext* GetContext() = 0;
    virtual SnNode* GetBrowserNode() = 0;

    // --- Identity ---
    virtual const char* getName() const = 0;
    virtual const char* getVersion() const = 0;
    virtual double getCurrentFrameRate() const = 0;
    // The user folder with its trailing separator.
    virtual GString InstallDirectory() const = 0;

    // --- The world ---
    // The world's scene root; null without a world.
    virtual SnNode* GetWorldNode() = 0;
    // Nodes read from text (see the player's createVrmlFromString); the caller owns the list.
    virtual SnMFNode* createVrmlFromString(const char* text, const char* baseUrl,
                                           const char* sourceName, bool toUiScene, bool newScene,
                                           GReporter* reporter) = 0;
    // Text read into the world's children (into group's with one); false without a world.
    virtual bool AddVrmlToWorld(const char* text, GReporter* reporter, SnNode* group) = 0;
    virtual void createVrmlFromURL(const SnMFUrl& urls, SnNode* node, const char* event,
                                   const char* baseUrl) = 0;
    // A new world, which keeps the current world's URL and takes baseUrl (else the current
    // world's home URL) as its base; fill puts its top-level nodes in. It replaces the world on
    // the next tick.
    virtual void ReplaceWorld(const std::function<void(SnMFNode& children)>& fill,
                              const char* baseUrl) = 0;
    virtual int UpdateSceneInfo(bool collectBindables, bool initScripts) = 0;
    // A route of the world, added or deleted (a deleted route the world does not record is
    // taken from the nodes' own connections); nothing without a world.
    virtual void AddWorldRoute(SnNode* from, int out, SnNode* to, int in, bool trace) = 0;
    virtual void DeleteWorldRoute(SnNode* from, int out, SnNode* to, int in) = 0;
    // A timed update of node's eventIn at world time `time` in the world's list (dropped without
    // a world): value is sent, or with `to` the field moves from value to `to` over duration
    // seconds. Answers the update command.
    virtual Ref<SnNode> AddFieldUpdate(double time, SnNode* node, int eventIn,
                                       const Ref<SnField>& value, const Ref<SnField>& to,
                                       double duration) = 0;
    virtual void loadURL(const SnMFString& urls, const SnMFString* parameters,
                         const char* baseUrl) = 0;
    // A new path field from the world's root to node (the caller owns it), or null.
    virtual SnSFPath* findNode(SnNode* node) = 0;
    virtual SnNode* getNavigator() = 0;
    virtual SnNode* getGeoNavigator() = 0;

    // --- Console ---
    virtual void Print(const char* line) = 0;

protected:
    ~IScriptBrowser() = default;
};
