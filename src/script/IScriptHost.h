#pragma once
// IScriptHost: what a Script node asks of the browser it runs in beyond IBrowserContext: the
// permission its program gets, the eventsProcessed calls owed after a cascade of events, the
// world time handed to event handlers and whether the world's scripts are filed yet.
//
// The player implements it; a Script node reaches it from its context by cross-cast, so the
// script engine builds and links below the player.

#include "render/IBrowserContext.h"

class SnField;
class SnScript;

class IScriptHost {
public:
    // The host of a node's or walk's context; null without one.
    static IScriptHost* From(IBrowserContext* context)
    {
        return dynamic_cast<IScriptHost*>(context);
    }

    // Sets the permission of a program read from url: full for one from this machine, none for
    // one from anywhere else.
    virtual void GetScriptPermissions(SnScript* script, const char* url) = 0;
    // The script owes an eventsProcessed call; the tick makes it once the events are through.
    virtual void QueueEventsProcessed(SnScript* script) = 0;
    // The Browser's world-time field: the second argument of event handlers.
    virtual SnField* WorldTimeField() = 0;
    // Whether the world's scene information exists, so a registered script stays filed.
    virtual bool HasSceneInfo() const = 0;

protected:
    ~IScriptHost() = default;
};
