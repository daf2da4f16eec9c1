#pragma once
// Unpack folders in the cache that no running program uses. Each program that unpacks an archive
// into a cache folder holds a lock file there, ".unpack-<tag>", locked (flock) for as long as it
// runs and holding its process id; its unpack folders are named "...~dir-<tag>-XXXXXX". The
// system drops the lock when the program ends in any way (also SIGKILL), so a folder whose
// lock file is missing or free belongs to nobody and may go.

#include <memory>
#include <string>

class ExitRemovalGuard;

// "~dir-<tag>-", the start of the suffix of this program's unpack folders in cache (a folder with
// its trailing '/'), making and locking the lock file on first use; empty when it cannot be made.
std::string UnpackFolderMark(const std::string& cache);

// Tells for the "~dir-" folders of one cache folder whether a running program owns them; each
// owner's lock is tried once. Lock files of owners found gone are removed when it ends.
class UnpackFolderOwners {
public:
    explicit UnpackFolderOwners(const std::string& cache);
    ~UnpackFolderOwners();
    // True when name (a file or folder name) is that of an unpack folder that no running program
    // owns, also one of the form without an owner.
    bool Abandoned(const std::string& name);

private:
    struct Impl;
    Impl* impl;
    UnpackFolderOwners(const UnpackFolderOwners&) = delete;
    UnpackFolderOwners& operator=(const UnpackFolderOwners&) = delete;
};

// Removes every unpack folder in cache that no running program owns, and the lock files of
// programs gone. Answers the number of folders removed.
int RemoveAbandonedUnpackFolders(const std::string& cache);

// Keeps an unpacked archive's folder for as long as anything read from it may still name its
// files: the request that unpacked it, requests for files inside it (an Anchor to another world of
// the archive) and scenes whose base lies inside it (the archive's world, also as an Inline). The
// folder is removed with the last hold, and at exit or on SIGINT/SIGTERM.
class UnpackFolderHold {
public:
    // Holds folder (with its trailing '/'), which lies in the temporary session folder or in the
    // cache folder cache.
    static std::shared_ptr<UnpackFolderHold> Make(const std::string& folder,
                                                  const std::string& cache);
    // A hold on the held folder that path lies in; null when it lies in none.
    static std::shared_ptr<UnpackFolderHold> Of(const std::string& path);
    ~UnpackFolderHold();

private:
    UnpackFolderHold(const std::string& folder, const std::string& cache);
    std::string folder;
    std::string cache;
    std::unique_ptr<ExitRemovalGuard> exitRemoval;
};
