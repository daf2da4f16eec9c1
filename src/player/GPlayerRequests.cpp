// GPlayer: the requests scripts make of the browser, as the player offers them; GBrowserRequests
// does the work.

#include "player/GPlayer.h"

// Passes each request to the requests member with its arguments unchanged and returns its answer
// where there is one. The player checks nothing and keeps nothing here, so the handling of null
// pointers, empty lists and failures rests with that member.
void GPlayer::RequestReplaceWorld(SnScene* scene)
{
    requests.RequestReplaceWorld(scene);
}

void GPlayer::RequestLoadUrl(const SnMFString& urls, const SnMFString& parameters)
{
    requests.RequestLoadUrl(urls, parameters);
}

// Takes the parameters by pointer, where RequestLoadUrl takes a reference, and adds a base URL;
// both pointers go on untested.
void GPlayer::loadURL(const SnMFString& urls, const SnMFString* parameters, const char* baseUrl)
{
    requests.loadURL(urls, parameters, baseUrl);
}

bool GPlayer::CheckForSceneChange()
{
    return requests.CheckForSceneChange();
}

int GPlayer::PrepareNodes(SnScene* scene, bool setUpScripts)
{
    return requests.PrepareNodes(scene, setUpScripts);
}

void GPlayer::CompleteCreateVrmlFromUrl(SnCreateVrmlFromUrl* request)
{
    requests.CompleteCreateVrmlFromUrl(request);
}

// The list comes back exactly as requests answers it; nothing is copied or released on the way.
SnMFNode* GPlayer::createVrmlFromString(const char* text, const char* baseUrl,
                                        const char* sourceName, bool toUiScene, bool newScene,
                                        GReporter* reporter)
{
    return requests.createVrmlFromString(text, baseUrl, sourceName, toUiScene, newScene, reporter);
}

void GPlayer::createVrmlFromURL(const SnMFUrl& urls, SnNode* node, const char* event,
                                const char* baseUrl)
{
    requests.createVrmlFromURL(urls, node, event, baseUrl);
}

bool GPlayer::checkCreateVrmlFromUrl(GFile* file)
{
    return requests.checkCreateVrmlFromUrl(file);
}

SnSFPath* GPlayer::findNode(SnNode* node)
{
    return requests.findNode(node);
}

bool GPlayer::cleanCache(const char* url, int64_t seconds)
{
    return requests.cleanCache(url, seconds);
}
