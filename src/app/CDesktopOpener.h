#pragma once
// CDesktopOpener: hands a link that is no world to the user's default application. Only a link
// the user clicked gets here, and only a web, ftp or mail address is handed over: nothing a
// world contains may start a program of its choosing.

#include <string>
#include <vector>

class CDesktopOpener {
public:
    virtual ~CDesktopOpener() = default;
    // Starts the desktop's opener for url without waiting; false when it could not be started.
    virtual bool Open(const std::string& url);

    // Why url may not go to the desktop; empty when it may (http, https, ftp and mailto).
    static std::string Refusal(const char* url);
    // The argument vector that opens url. No "--" goes before it: xdg-open takes that for an
    // unknown option, and a URL that passes Refusal begins with its scheme, never with '-'.
    static std::vector<std::string> Arguments(const std::string& url);
};
