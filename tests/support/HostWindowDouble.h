#pragma once
// A host window for player tests: it answers profile values from a table, records what the
// player asked of it and answers every other operation as the desktop host does (nothing, 0).

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/GViewController.h"
#include "scenegraph/SnMFString.h"

class HostWindowDouble : public GViewController {
public:
    void Message(const char* text, int) override { messages.push_back(text ? text : ""); }
    void Print(const char* text) override { printed.push_back(text ? text : ""); }
    bool SetClipboardText(const char* text) override
    {
        clipboard = text ? text : "";
        return true;
    }
    void SetToolTipText(const char*, MESSAGE_TYPE) override { }
    int GetLastMessageType() override { return 0; }
    GStringT<char>& GetLastMessage() override { return lastMessage; }
    GReporter* GetReporter() override { return reporter; }
    void Redraw() override { ++redraws; }
    void OnStopNavigation() override { }
    int SetViewpointByValue(const Point3<float>&, const Rotation&, float, int) override
    {
        return 0;
    }
    int loadURLfromFields(const char*, SnMFUrl* url, SnMFString*, const char* homeUrl) override
    {
        followed.push_back(url && url->getNum() > 0 ? (*url)[0].getString() : "");
        followedFrom.push_back(homeUrl ? homeUrl : "");
        if (journal)
            journal->push_back("follow " + followed.back());
        return 1;
    }
    int ExecuteAnchorNode(SnNode* node) override
    {
        anchors.push_back(node);
        return 0;
    }
    bool GetProfile(const char* key, GStringT<char>& value) override
    {
        auto found = strings.find(key);
        if (found == strings.end())
            return false;
        value = GString(found->second.c_str());
        return true;
    }
    bool GetProfile(const char* key, int& value) override
    {
        asked.push_back(key);
        auto found = ints.find(key);
        if (found == ints.end())
            return false;
        value = found->second;
        return true;
    }
    bool GetProfile(const char* key, float& value) override
    {
        double real = 0;
        if (!GetProfile(key, real))
            return false;
        value = float(real);
        return true;
    }
    bool GetProfile(const char* key, double& value) override
    {
        auto found = reals.find(key);
        if (found == reals.end())
            return false;
        value = found->second;
        return true;
    }
    bool DefineCursor(NavCursorMode kind, const char* file) override
    {
        definedCursors.emplace_back(int(kind), file ? file : "");
        return true;
    }
    bool RestoreCursor(NavCursorMode kind) override
    {
        restoredCursors.push_back(int(kind));
        return true;
    }
    int RestoreAllCursors() override
    {
        ++cursorRestores;
        return 0;
    }
    void SetCapture_FromCore() override { }
    void ReleaseCapture_FromCore() override { }
    bool IsWindowless() override { return false; }
    void beginUpdate_FromBrowserEAI() override { }
    void endUpdate_FromBrowserEAI() override { }
    int SaveGameModeSpeed(float speed) override
    {
        gameSpeeds.push_back(speed);
        return 0;
    }
    int GetOption_internal(const char*, bool*) override { return 0; }
    int GetOption_internal(const char*, GStringT<char>*) override { return 0; }
    int SetOption_internal(const char*, bool) override { return 0; }
    int SetOption_internal(const char*, GStringT<char>) override { return 0; }
    int SetFocus_internal() override { return 0; }
    int HasFocus_internal() override { return 0; }
    int SetFullScreenWindowMode(bool) override { return 0; }
    int QuitPlayer() override { return 0; }
    void WorldTitleMightHaveChanged(const char* title, const char*) override
    {
        titles.push_back(title ? title : "");
    }
    int saveWorld_internal(const char*) override { return 0; }
    void setUiMode_internal(long) override { }
    long getUiMode_internal() override { return 0; }
    void SimulateWM_MOUSEMOVE(unsigned, int, int) override { }
    void Add_InvisibleOverlayWindow() override { }
    void Remove_InvisibleOverlayWindow() override { }
    int getCollaborateCredentials_Internal(char**, char**, char**, bool*) override { return 0; }
    void* getPluginLoader() override { return nullptr; }
    ISoundPlayer* createSoundPlayer() override { return nullptr; }
    void SetProgressPhase(int) override { }
    void SetNumProgressPhases(int) override { }
    void ShowProgress(bool) override { }
    bool IsProgressEnabled() override { return false; }
    int OnSceneChanged(GFile*, int) override { return -123; }
    bool IsAMenuActive() override { return false; }
    bool IsMouseInsideClientArea() override { return false; }
    bool IsMouseCaptured() override { return false; }
    int GetNumCursors() override { return 0; }
    void ApplyCursor(NavCursorMode) override { }

    GReporter* reporter = nullptr;
    std::map<std::string, int> ints;
    std::map<std::string, std::string> strings;
    std::map<std::string, double> reals;
    std::vector<std::pair<int, std::string>> definedCursors;
    std::vector<int> restoredCursors;
    std::vector<std::string> asked;
    std::vector<std::string> messages;
    std::vector<std::string> printed;
    std::string clipboard;  // the last text put on the clipboard
    std::vector<std::string> followed;
    std::vector<std::string> followedFrom;        // the base URL each was to be followed from
    std::vector<SnNode*> anchors;                 // handed over to follow their links
    std::vector<std::string>* journal = nullptr;  // also receives "follow <url>"
    std::vector<std::string> titles;
    std::vector<float> gameSpeeds;
    int redraws = 0;
    int cursorRestores = 0;
    GStringT<char> lastMessage;
};
