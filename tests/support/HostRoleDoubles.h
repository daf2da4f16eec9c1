/*
 * Calls from the player land in public vectors, counters and last-value fields, which a test reads
 * directly once it has driven the player. Settings run the other way: the test fills the maps
 * first and the profile getters look keys up in them. No double clears its records, so they build
 * up over the object's life. The roles are inherited virtually, so a class that also reaches one
 * of these interfaces by another virtual path holds a single copy of it, served by the overrides
 * here.
 */
#pragma once
// Doubles of the host window's roles, one small class each, for player tests: each records what
// the player asked of it and answers as the desktop host does (nothing, 0) unless a test gave it
// something to answer. HostWindowDouble puts the five together.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "player/IHostLinks.h"
#include "player/IHostMessages.h"
#include "player/IHostProgress.h"
#include "player/IHostSettings.h"
#include "player/IHostWindow.h"
#include "scenegraph/SnMFString.h"

class HostMessagesDouble : public virtual IHostMessages {
public:
    // A null text is kept as an empty string, because building a std::string from null is
    // undefined; the entry still counts as one message. The second argument is dropped.
    void Message(const char* text, int) override { messages.push_back(text ? text : ""); }
    void Print(const char* text) override { printed.push_back(text ? text : ""); }
    void SetToolTipText(const char*, MESSAGE_TYPE) override { }
    int GetLastMessageType() override { return 0; }
    // Hands out the member itself, so a caller can change it. Message does not update it; it stays
    // empty until someone assigns it.
    GStringT<char>& GetLastMessage() override { return lastMessage; }
    GReporter* GetReporter() override { return reporter; }

    // Borrowed, not owned: a test that sets it keeps the reporter alive while the player may ask
    // for it.
    GReporter* reporter = nullptr;
    std::vector<std::string> messages;
    std::vector<std::string> printed;
    GStringT<char> lastMessage;
};

class HostWindowRoleDouble : public virtual IHostWindow {
public:
    void Redraw() override { ++redraws; }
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
    int SetFocus_internal() override { return 0; }
    int HasFocus_internal() override { return 0; }
    int SetFullScreenWindowMode(bool) override { return 0; }
    void SimulateWM_MOUSEMOVE(unsigned, int, int) override { }
    void Add_InvisibleOverlayWindow() override { }
    void Remove_InvisibleOverlayWindow() override { }
    // Only the latest text survives, and null leaves the same empty string as an empty text would.
    bool SetClipboardText(const char* text) override
    {
        clipboard = text ? text : "";
        return true;
    }
    bool IsAMenuActive() override { return false; }
    bool IsMouseInsideClientArea() override { return false; }
    bool IsMouseCaptured() override { return false; }
    int GetNumCursors() override { return 0; }
    void ApplyCursor(NavCursorMode) override { }

    std::vector<std::pair<int, std::string>> definedCursors;
    std::vector<int> restoredCursors;
    std::string clipboard;  // the last text put on the clipboard
    int redraws = 0;
    int cursorRestores = 0;
};

class HostSettingsDouble : public virtual IHostSettings {
public:
    // A missing key leaves value untouched, so a default the caller put there beforehand stands.
    // The key must not be null, since the lookup builds a std::string from it.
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
        // Noted before the lookup, so keys that are not found are listed too. Only this integer
        // overload records its keys.
        asked.push_back(key);
        auto found = ints.find(key);
        if (found == ints.end())
            return false;
        value = found->second;
        return true;
    }
    // The double variable selects the overload below, so both real types share one map. A key set
    // only in ints, say to 2, is not found here and the answer is false.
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
    // Nothing is written through the pointer, so the caller's variable keeps what it held.
    int GetOption_internal(const char*, bool*) override { return 0; }
    int GetOption_internal(const char*, GStringT<char>*) override { return 0; }
    int SetOption_internal(const char*, bool) override { return 0; }
    int SetOption_internal(const char*, GStringT<char>) override { return 0; }
    int SaveGameModeSpeed(float speed) override
    {
        gameSpeeds.push_back(speed);
        return 0;
    }
    void setUiMode_internal(long) override { }
    long getUiMode_internal() override { return 0; }
    int getCollaborateCredentials_Internal(char**, char**, char**, bool*) override { return 0; }
    void* getPluginLoader() override { return nullptr; }

    std::map<std::string, int> ints;
    std::map<std::string, std::string> strings;
    std::map<std::string, double> reals;
    std::vector<std::string> asked;
    std::vector<float> gameSpeeds;
};

class HostLinksDouble : public virtual IHostLinks {
public:
    // Records one entry in both lists per call, even for a null or empty url, so equal indexes
    // belong together. With url ["a.wrl", "b.wrl"] and a null homeUrl, followed gains "a.wrl",
    // followedFrom gains "" and the journal gains "follow a.wrl".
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
        // No reference is added, so the pointer may be dereferenced later only if something else
        // keeps the node alive.
        anchors.push_back(node);
        return 0;
    }
    int SetViewpointByValue(const Point3<float>&, const Rotation&, float, int) override
    {
        return 0;
    }
    void OnStopNavigation() override { }
    void WorldTitleMightHaveChanged(const char* title, const char*) override
    {
        titles.push_back(title ? title : "");
    }
    int QuitPlayer() override
    {
        ++quits;
        return 0;
    }
    int saveWorld_internal(const char*) override { return 0; }

    std::vector<std::string> followed;
    std::vector<std::string> followedFrom;        // the base URL each was to be followed from
    std::vector<SnNode*> anchors;                 // handed over to follow their links
    // Borrowed and optional; a list shared with other recorders shows the order of events between
    // them.
    std::vector<std::string>* journal = nullptr;  // also receives "follow <url>"
    std::vector<std::string> titles;
    int quits = 0;  // QuitPlayer calls, each declined
};

class HostProgressDouble : public virtual IHostProgress {
public:
    void SetProgressPhase(int phase) override { this->phase = phase; }
    void SetNumProgressPhases(int count) override { phases = count; }
    void ShowProgress(bool on) override { shown = on; }
    // Echoes the last ShowProgress call, and is false before the first one.
    bool IsProgressEnabled() override { return shown; }
    int OnSceneChanged(GFile*, int) override { return -123; }

    int phase = 0, phases = 0;
    bool shown = false;
};
