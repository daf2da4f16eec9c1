#pragma once
// The temporary files and folders of this process (downloads without a cache folder, unpacked
// archives, copied streams) live in one private session folder, "orvane-XXXXXX/" under the
// system's temporary folder, made on first use with mode 0700. Each is removed when the request
// that made it is released; whatever is left goes with the session folder at exit and on
// SIGINT/SIGTERM (the handlers are installed with the folder, where those signals still have
// their default action; a program with handlers of its own calls RemoveTempSession from them).

#include "base/GString.h"

// The session folder with its trailing '/', made on first use; false when it cannot be made.
bool GetTempSessionFolder(GString& out);

// Whether path names something inside the session folder (not the folder itself).
bool IsInTempSession(const char* path);

// Removes a file, or a folder with everything in it, inside the session folder; anything else
// is left alone. True when something was removed.
bool RemoveTempPath(const char* path);

// The same inside another folder of ours (the cache folder, with its trailing '/').
bool RemoveInside(const char* folder, const char* path);

// Removes the session folder with everything in it, and what guards hold; the next use makes a
// new folder. Only calls that are safe in a signal handler.
void RemoveTempSession();

// A file or folder outside the session folder that must not outlive an interrupted run: a
// download or an unpacked file being written beside its place in the cache (renamed into place
// once whole), or an archive unpacked into a private folder of the cache. While the guard is
// held, the path (a folder with everything in it) is removed at exit and on SIGINT/SIGTERM; the
// guard itself removes nothing when it ends.
class ExitRemovalGuard {
public:
    explicit ExitRemovalGuard(const char* path);
    ~ExitRemovalGuard();
    ExitRemovalGuard(const ExitRemovalGuard&) = delete;
    ExitRemovalGuard& operator=(const ExitRemovalGuard&) = delete;

private:
    int slot;  // -1 when every slot was taken
};
