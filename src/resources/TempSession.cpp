/*
 * Removes folder trees with plain system calls and fixed buffers, because the same code runs at
 * exit and inside a signal handler, where heap allocation and locks are ruled out.
 * GetTempSessionFolder records the folder it makes in sessionFolder, whose empty first byte means
 * there is none. Guards add outside paths through a table of slots with atomic flags.
 * RemoveTempSession works through both, while RemoveInside checks a single path before handing it
 * to RemoveTree.
 */
#include "resources/TempSession.h"

#include "resources/PathUtils.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The session folder's path, kept in fixed storage so a signal handler can read it.
char sessionFolder[4096];
std::mutex sessionMutex;

// Paths held by guards, in fixed storage for the signal handler. A slot is taken by
// setting its flag to 1 and filled before the flag becomes 2 (ready).
constexpr int kGuardSlots = 64;
char guardedPaths[kGuardSlots][4096];
std::atomic<int> guardState[kGuardSlots];

bool RemoveTree(const char* path);

void RemoveGuardedPaths()
{
    // A slot in state 1 is skipped, as its path may be only half copied.
    for (int i = 0; i < kGuardSlots; ++i)
        if (guardState[i].load() == 2)
            RemoveTree(guardedPaths[i]);
}

// Folders nested deeper than this are left to the system's cleaning of its temporary folder.
constexpr int kRemovalDepth = 64;

// Mirrors the record getdents64 writes, so field order and sizes must stay; name really runs on to
// its terminating null.
struct DirectoryEntry {
    uint64_t inode;
    int64_t offset;
    unsigned short length;
    unsigned char type;
    char name[1];
};

// Removes everything inside the open folder fd, with system calls only (signal-safe).
void RemoveContents(int fd, int depth)
{
    // Aligned because records are read in place. Each level has its own buffer: depths 0 to 64
    // make 65 of them, about 266 KB of stack.
    alignas(8) char buffer[4096];
    for (;;) {
        const long got = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        // Ends at the end of the listing or on an error. Entries that cannot be removed cause no
        // rewind, so they cannot keep the loop going.
        if (got <= 0)
            return;
        bool removed = false;
        for (long at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const DirectoryEntry*>(buffer + at);
            at += entry->length;
            const char* name = entry->name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            if (unlinkat(fd, name, 0) == 0) {
                removed = true;
                continue;
            }
            if (depth >= kRemovalDepth)
                continue;
            const int child = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0)
                continue;
            RemoveContents(child, depth + 1);
            close(child);
            // The call stands left of || so that it runs even when removed is already true.
            removed = unlinkat(fd, name, AT_REMOVEDIR) == 0 || removed;
        }
        // Entries removed while listing can make the listing skip others: list again.
        if (removed)
            lseek(fd, 0, SEEK_SET);
    }
}

bool RemoveTree(const char* path)
{
    if (unlink(path) == 0)
        return true;
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    RemoveContents(fd, 0);
    close(fd);
    return rmdir(path) == 0;
}

void OnSignal(int signal)
{
    RemoveTempSession();
    // Ended by the signal as if nothing had caught it.
    struct sigaction action = {};
    // Without the default action back in place, raise would only lead into this handler again.
    action.sa_handler = SIG_DFL;
    sigaction(signal, &action, nullptr);
    raise(signal);
}

void InstallCleanup()
{
    std::atexit(RemoveTempSession);
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction current = {};
        if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
            continue;
        struct sigaction action = {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

void InstallCleanupOnce()
{
    static std::once_flag installed;
    std::call_once(installed, InstallCleanup);
}

}  // namespace

ExitRemovalGuard::ExitRemovalGuard(const char* path) : slot(-1)
{
    InstallCleanupOnce();
    const size_t length = path ? std::strlen(path) : 0;
    // A slot holds 4095 characters and the null; for a longer or empty path slot stays -1 and
    // nothing is guarded.
    if (length == 0 || length >= sizeof guardedPaths[0])
        return;
    for (int i = 0; i < kGuardSlots; ++i) {
        int expected = 0;
        if (guardState[i].compare_exchange_strong(expected, 1)) {
            std::memcpy(guardedPaths[i], path, length + 1);
            guardState[i] = 2;
            slot = i;
            return;
        }
    }
}

ExitRemovalGuard::~ExitRemovalGuard()
{
    if (slot >= 0)
        guardState[slot] = 0;
}

bool GetTempSessionFolder(GString& out)
{
    std::lock_guard<std::mutex> guard(sessionMutex);
    if (!sessionFolder[0] || access(sessionFolder, W_OK | X_OK) != 0) {
        GString temp;
        if (!GetTempPath(temp))
            return false;
        std::string name = std::string(temp.c_str()) + "orvane-XXXXXX";
        // The 2 covers the '/' added below and the null, so name may have at most 4094 characters.
        if (name.size() + 2 > sizeof sessionFolder || !mkdtemp(&name[0]))
            return false;
        name += '/';
        std::memcpy(sessionFolder, name.c_str(), name.size() + 1);
        InstallCleanupOnce();
    }
    out = sessionFolder;
    return true;
}

bool RemoveInside(const char* folder, const char* path)
{
    if (!folder || !*folder || !path)
        return false;
    const size_t length = std::strlen(folder);
    // The prefix test relies on folder ending in '/': "/a/" does not match "/ab/x". It would
    // accept "/a/../x", hence the check for "..".
    if (std::strncmp(path, folder, length) != 0 || path[length] == 0 || HasDotDotSegment(path))
        return false;
    std::string name = path;
    // With a trailing '/', a symbolic link at the end would be followed despite O_NOFOLLOW.
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    return RemoveTree(name.c_str());
}

bool IsInTempSession(const char* path)
{
    if (!path || !sessionFolder[0])
        return false;
    const size_t length = std::strlen(sessionFolder);
    return std::strncmp(path, sessionFolder, length) == 0 && path[length] != 0 &&
        !HasDotDotSegment(path);
}

bool RemoveTempPath(const char* path)
{
    return IsInTempSession(path) && RemoveInside(sessionFolder, path);
}

void RemoveTempSession()
{
    // Comes before the early return, since guards can exist without a session folder.
    RemoveGuardedPaths();
    if (!sessionFolder[0])
        return;
    RemoveTree(sessionFolder);
    sessionFolder[0] = 0;
}
