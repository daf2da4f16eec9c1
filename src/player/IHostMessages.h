#pragma once
// IHostMessages: the host window's part in what the player tells its user: status messages,
// lines for the console, tool tips, the last message, and the reporter to report through.

#include <cstdint>

#include "base/GString.h"

class GReporter;

// Message types; their values belong to the message table.
enum MESSAGE_TYPE : int32_t;

class IHostMessages {
public:
    // Shows text where the host shows status (the window's status bar).
    virtual void Message(const char* text, int type) = 0;
    // Keeps a line in the host's console (a world's print, trace and output).
    virtual void Print(const char* text) = 0;
    virtual void SetToolTipText(const char* text, MESSAGE_TYPE type) = 0;
    virtual int GetLastMessageType() = 0;
    virtual GStringT<char>& GetLastMessage() = 0;
    virtual GReporter* GetReporter() = 0;

protected:
    ~IHostMessages() = default;
};
