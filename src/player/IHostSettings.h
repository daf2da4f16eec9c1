#pragma once
// IHostSettings: what the host keeps for the player: profile values, the options it handles
// itself, the game mode's speed, the user interface mode, the credentials of shared worlds and
// its plugin loader.

#include "base/GString.h"

class IHostSettings {
public:
    // Profile values by "Section.key"; each answers whether the host gave a value.
    virtual bool GetProfile(const char* key, GStringT<char>& value) = 0;
    virtual bool GetProfile(const char* key, int& value) = 0;
    virtual bool GetProfile(const char* key, float& value) = 0;
    virtual bool GetProfile(const char* key, double& value) = 0;
    // Options the host handles itself; each answers whether it did.
    virtual int GetOption_internal(const char* name, bool* value) = 0;
    virtual int GetOption_internal(const char* name, GStringT<char>* value) = 0;
    virtual int SetOption_internal(const char* name, bool value) = 0;
    virtual int SetOption_internal(const char* name, GStringT<char> value) = 0;
    virtual int SaveGameModeSpeed(float speed) = 0;
    virtual void setUiMode_internal(long mode) = 0;
    virtual long getUiMode_internal() = 0;
    // The user's name, password and server for shared worlds, and whether to remember them;
    // non-zero when the host wrote them.
    virtual int getCollaborateCredentials_Internal(char** user, char** password, char** server,
                                                   bool* remember) = 0;
    // The host's loader of plugins; null when it has none.
    virtual void* getPluginLoader() = 0;

protected:
    ~IHostSettings() = default;
};
