#pragma once
// GBackgroundLoads: the player's side of the resource manager, one per player. Its load walks
// make the world's nodes request their files (Inlines, textures, movies, sounds, scripts); once
// per tick it collects the files the workers finished and shows the progress; it unloads what
// the world no longer uses and keeps the scenes of loaded EXTERNPROTO files. The options that
// steer loading keep their values here.

#include "base/GString.h"

#include <cstdint>
#include <vector>

class GLoadInlinesTraversal;
class GPlayer;
class GTraversal;
class SnExternProto;
class SnMFNode;
class SnProto;
class SnScene;

class GBackgroundLoads {
public:
    explicit GBackgroundLoads(GPlayer& player) : player(player) { }
    GBackgroundLoads(const GBackgroundLoads&) = delete;
    GBackgroundLoads& operator=(const GBackgroundLoads&) = delete;

    // --- The tick's collection (GPlayer::CheckTasks, ShowProgress) ---
    int CheckTasks();
    void ShowProgress(int requested, int loaded);

    // --- Load walks ---
    int LoadAllInlines(bool wait);
    int LoadAllInlines(int priority, bool loadInlines, bool loadMedia);
    int PrefetchNodes();
    int PrefetchNodes(const SnMFNode* nodes, int priority, bool loadInlines, bool loadMedia);
    void honourMediaSwitches(GTraversal& walk) const;
    void InitTraversal(GLoadInlinesTraversal& walk);

    // --- Unloading ---
    bool UnloadTextures(int first, int second);
    int UnloadUnusedProto();
    int UnloadUnusedInlines();
    int UnloadResources();

    // --- EXTERNPROTO files ---
    void RegisterPending(SnExternProto* proto);
    void UnRegisterPending(SnExternProto* proto);
    bool IsPending(SnExternProto* proto) const;
    void addProtoScene(SnScene* scene);
    SnProto* getProto(const char* url, const char* name) const;

    // EXTERNPROTOs whose definition file is still loading.
    std::vector<SnExternProto*> pendingProtos;
    // The progress text shown last.
    GStringT<char> lastProgressMessage;

    // Options that steer loading (named after their options).
    static constexpr int32_t kLoadMessageErrors = 0x1;     // "wwwErrors"
    static constexpr int32_t kLoadMessageProgress = 0x10;  // "wwwProgress"
    bool backgroundLoading = true;
    bool preloadInlines = false;
    int32_t maxInlineDepth = 16;
    int32_t loadMessageFlags = kLoadMessageErrors;
    int32_t inactiveInlinesLimit = 200;
    float inactiveInlinesPurge = 0.07f;
    bool loadAsyncMain = true;
    bool loadAsyncExternprotos = true;
    bool loadAsyncCreateFromURL = true;
    bool loadAsyncInline = true;
    // The inline-unload age a script set (seconds); the next frame checks the Inlines for
    // unloading while inlineUnloadPending is set.
    float inlineUnloadAge = 0;
    bool inlineUnloadPending = false;

private:
    GPlayer& player;
};
