#pragma once
// GBrowserRequests: what scripts ask of the browser through the Browser object, one per player.
// loadURL and replaceWorld only record the request, which the next tick performs;
// createVrmlFromString parses at once; createVrmlFromURL starts a background load whose nodes the
// tick delivers to the receiving eventIn once the file has finished.

#include "base/GString.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnSFNode.h"

#include <cstdint>

class GFile;
class GPlayer;
class GReporter;
class SnCreateVrmlFromUrl;
class SnMFNode;
class SnNode;
class SnScene;
class SnSFPath;

class GBrowserRequests {
public:
    explicit GBrowserRequests(GPlayer& player) : player(player) { }
    GBrowserRequests(const GBrowserRequests&) = delete;
    GBrowserRequests& operator=(const GBrowserRequests&) = delete;

    // --- Requests the tick performs ---
    void RequestReplaceWorld(SnScene* scene);
    void RequestLoadUrl(const SnMFString& urls, const SnMFString& parameters);
    // A "target=" parameter or an "OnEvent" URL is dropped unless a request already waits.
    void loadURL(const SnMFString& urls, const SnMFString* parameters, const char* baseUrl);
    // The tick's turn: the waiting replaceWorld, then the waiting loadURL; whether any ran.
    bool CheckForSceneChange();

    // --- Nodes from text and from URLs ---
    SnMFNode* createVrmlFromString(const char* text, const char* baseUrl, const char* sourceName,
                                   bool toUiScene, bool newScene, GReporter* reporter);
    void createVrmlFromURL(const SnMFUrl& urls, SnNode* node, const char* event,
                           const char* baseUrl);
    bool checkCreateVrmlFromUrl(GFile* file);
    void CompleteCreateVrmlFromUrl(SnCreateVrmlFromUrl* request);
    // Counts the scene's nodes (leaving out what would take its walk too long), then loads what
    // they need and files their scripts when asked.
    int PrepareNodes(SnScene* scene, bool setUpScripts);
    int64_t preparedVisits = 0;  // the visits the last PrepareNodes walk made
    int completing = 0;          // createVrmlFromURL requests being completed, one inside another

    // --- Queries ---
    SnSFPath* findNode(SnNode* node);
    bool cleanCache(const char* url, int64_t seconds);

    // The waiting replaceWorld and loadURL requests.
    bool replaceWorldPending = false;
    SnSFNode replaceWorldScene;
    bool loadUrlPending = false;
    SnMFUrl loadUrlUrls;
    SnMFString loadUrlParameters;
    GString loadUrlBase;  // empty: the world's home URL

private:
    GPlayer& player;
};
