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

// Removes the session folder with everything in it, and the partial files held by guards; the
// next use makes a new folder. Only calls that are safe in a signal handler.
void RemoveTempSession();

// A file being written outside the session folder (a download or an unpacked file beside its
// place in the cache, renamed into place once whole) that must not outlive an interrupted run.
// The guard removes it at exit and on SIGINT/SIGTERM while it is held; the writer itself removes
// or renames it before the guard ends.
class PartialFileGuard {
public:
    explicit PartialFileGuard(const char* path);
    ~PartialFileGuard();
    PartialFileGuard(const PartialFileGuard&) = delete;
    PartialFileGuard& operator=(const PartialFileGuard&) = delete;

private:
    int slot;  // -1 when every slot was taken
};
