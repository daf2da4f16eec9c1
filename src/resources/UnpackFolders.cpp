#include "resources/UnpackFolders.h"

#include "resources/TempSession.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kLockPrefix = ".unpack-";
const char* const kFolderMark = "~dir-";

struct OwnLock {
    int fd = -1;
    std::string path;
    std::string tag;
};

// The lock files of this program, by cache folder; kept open (and locked) until it ends.
std::mutex ownMutex;
std::map<std::string, OwnLock>& OwnLocks()
{
    static auto* locks = new std::map<std::string, OwnLock>;  // outlives every static destructor
    return *locks;
}

void RemoveOwnLocks()
{
    std::lock_guard<std::mutex> guard(ownMutex);
    for (auto& [cache, lock] : OwnLocks())
        ::unlink(lock.path.c_str());
}

bool SameFile(int fd, const std::string& path)
{
    struct stat held, named;
    return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
        held.st_ino == named.st_ino && held.st_dev == named.st_dev;
}

bool StillNamed(const OwnLock& lock)
{
    return SameFile(lock.fd, lock.path);
}

// Makes and locks a new lock file in cache. A sweep of another program may take a fresh file for
// an abandoned one and remove it before it is locked: then the locked file is no longer the one
// under the name, and another is made.
bool MakeOwnLock(const std::string& cache, OwnLock& out)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string path = cache + kLockPrefix + "XXXXXX";
        const int fd = ::mkostemp(&path[0], O_CLOEXEC);
        if (fd < 0)
            return false;
        if (::flock(fd, LOCK_EX) == 0 && SameFile(fd, path)) {
            const std::string pid = std::to_string(::getpid()) + "\n";
            if (::write(fd, pid.data(), pid.size()) < 0) {
                // The process id only helps a person reading the cache; the lock is what counts.
            }
            out.fd = fd;
            out.path = path;
            out.tag = path.substr(path.size() - 6);
            return true;
        }
        ::close(fd);
    }
    return false;
}

std::string WithSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// The owner's tag in an unpack folder's name; empty for a name of the form without an owner.
std::string TagOf(const std::string& name, size_t mark)
{
    const size_t start = mark + std::char_traits<char>::length(kFolderMark);
    const size_t end = name.find('-', start);
    return end == std::string::npos ? std::string() : name.substr(start, end - start);
}

}  // namespace

std::string UnpackFolderMark(const std::string& cacheIn)
{
    const std::string cache = WithSlash(cacheIn);
    if (cache.empty())
        return std::string();
    std::lock_guard<std::mutex> guard(ownMutex);
    auto& locks = OwnLocks();
    auto found = locks.find(cache);
    // The cache folder may have been emptied under the running program: the lock is made again.
    if (found != locks.end() && !StillNamed(found->second)) {
        ::close(found->second.fd);
        locks.erase(found);
        found = locks.end();
    }
    if (found == locks.end()) {
        OwnLock lock;
        if (!MakeOwnLock(cache, lock))
            return std::string();
        static std::once_flag atExit;
        std::call_once(atExit, [] { std::atexit(RemoveOwnLocks); });
        found = locks.emplace(cache, lock).first;
    }
    return kFolderMark + found->second.tag + "-";
}

struct UnpackFolderOwners::Impl {
    std::string cache;
    std::map<std::string, bool> alive;     // by tag
    std::map<std::string, int> goneLocks;  // lock files of owners gone, held locked meanwhile
};

UnpackFolderOwners::UnpackFolderOwners(const std::string& cache) : impl(new Impl)
{
    impl->cache = WithSlash(cache);
}

UnpackFolderOwners::~UnpackFolderOwners()
{
    for (auto& [path, fd] : impl->goneLocks) {
        ::unlink(path.c_str());
        ::close(fd);
    }
    delete impl;
}

bool UnpackFolderOwners::Abandoned(const std::string& name)
{
    const size_t mark = name.rfind(kFolderMark);
    if (mark == std::string::npos)
        return false;
    const std::string tag = TagOf(name, mark);
    if (tag.empty() || tag.find_first_of("/.") != std::string::npos)
        return true;
    const auto known = impl->alive.find(tag);
    if (known != impl->alive.end())
        return !known->second;
    const std::string path = impl->cache + kLockPrefix + tag;
    bool alive = false;
    // O_NONBLOCK: a FIFO under a lock file's name would hold the open for good. Only a regular
    // file is a lock; anything else is left where it is and owns nothing.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat status;
    if (fd >= 0 && (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))) {
        ::close(fd);
    } else if (fd >= 0) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            impl->goneLocks.emplace(path, fd);
        else {
            alive = errno == EWOULDBLOCK;
            ::close(fd);
        }
    }
    impl->alive.emplace(tag, alive);
    return !alive;
}

int RemoveAbandonedUnpackFolders(const std::string& cacheIn)
{
    const std::string cache = WithSlash(cacheIn);
    if (cache.empty())
        return 0;
    UnpackFolderOwners owners(cache);
    std::vector<fs::path> abandoned;
    std::error_code error;
    for (fs::recursive_directory_iterator entry(cache, error), end; !error && entry != end;
         entry.increment(error)) {
        std::error_code ignored;
        const std::string name = entry->path().filename().string();
        if (name.find(kFolderMark) == std::string::npos || entry->is_symlink(ignored) ||
            !entry->is_directory(ignored))
            continue;
        entry.disable_recursion_pending();
        if (owners.Abandoned(name))
            abandoned.push_back(entry->path());
    }
    // Lock files whose owners ended without a folder left.
    for (fs::directory_iterator entry(cache, error), end; !error && entry != end;
         entry.increment(error)) {
        std::error_code ignored;
        const std::string name = entry->path().filename().string();
        if (name.compare(0, std::char_traits<char>::length(kLockPrefix), kLockPrefix) == 0 &&
            entry->is_regular_file(ignored) && !entry->is_symlink(ignored))
            owners.Abandoned(std::string(kFolderMark) +
                             name.substr(std::char_traits<char>::length(kLockPrefix)) + "-");
    }
    int removed = 0;
    for (const fs::path& folder : abandoned) {
        std::error_code failed;
        if (fs::remove_all(folder, failed) != static_cast<std::uintmax_t>(-1) && !failed)
            ++removed;
    }
    return removed;
}

namespace {

std::mutex holdMutex;
std::map<std::string, std::weak_ptr<UnpackFolderHold>>& Holds()
{
    static auto* holds = new std::map<std::string, std::weak_ptr<UnpackFolderHold>>;
    return *holds;
}

}  // namespace

UnpackFolderHold::UnpackFolderHold(const std::string& folder, const std::string& cache)
    : folder(folder), cache(cache)
{
    if (!IsInTempSession(folder.c_str()))
        exitRemoval.reset(new ExitRemovalGuard(folder.c_str()));
}

std::shared_ptr<UnpackFolderHold> UnpackFolderHold::Make(const std::string& folderIn,
                                                         const std::string& cache)
{
    const std::string folder = WithSlash(folderIn);
    std::shared_ptr<UnpackFolderHold> hold(new UnpackFolderHold(folder, cache));
    std::lock_guard<std::mutex> guard(holdMutex);
    Holds()[folder] = hold;
    return hold;
}

std::shared_ptr<UnpackFolderHold> UnpackFolderHold::Of(const std::string& path)
{
    std::lock_guard<std::mutex> guard(holdMutex);
    // Only a few folders are held at a time; an archive unpacked inside another's folder is the
    // longer match.
    const std::weak_ptr<UnpackFolderHold>* best = nullptr;
    size_t bestLength = 0;
    for (const auto& [folder, hold] : Holds())
        if (folder.size() > bestLength && path.compare(0, folder.size(), folder) == 0) {
            best = &hold;
            bestLength = folder.size();
        }
    return best ? best->lock() : nullptr;
}

UnpackFolderHold::~UnpackFolderHold()
{
    {
        std::lock_guard<std::mutex> guard(holdMutex);
        auto& holds = Holds();
        const auto found = holds.find(folder);
        if (found != holds.end() && found->second.expired())
            holds.erase(found);
    }
    RemoveTempPath(folder.c_str()) || RemoveInside(cache.c_str(), folder.c_str());
}
