#include "resources/CacheTrim.h"

#include "resources/UnpackFolders.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct CachedFile {
    fs::file_time_type changed;
    fs::path path;
    uint64_t size;
};

// A name the cache does not own yet (a download being written), a lock, or an unpack folder.
bool Skipped(const fs::path& path)
{
    const std::string name = path.filename().string();
    return name.empty() || name[0] == '.' || name.find("~dir-") != std::string::npos;
}

// The size of everything in folder.
uint64_t SizeOf(const fs::path& folder)
{
    uint64_t size = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        std::error_code ignored;
        if (entry->is_regular_file(ignored) && !entry->is_symlink(ignored))
            size += entry->file_size(ignored);
    }
    return size;
}

}  // namespace

uint64_t TrimCacheFolder(const std::string& folder, uint64_t limit, const std::string& keep)
{
    std::vector<CachedFile> files;
    uint64_t total = 0;
    uint64_t abandonedSize = 0;
    std::vector<fs::path> abandoned;
    UnpackFolderOwners owners(folder);
    std::error_code error;
    // Files come and go while the listing runs (other readers download beside it): every step
    // answers an error instead of throwing, and an entry that vanished is passed over.
    for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        std::error_code ignored;
        if (Skipped(entry->path())) {
            if (entry->is_directory(ignored) && !entry->is_symlink(ignored)) {
                entry.disable_recursion_pending();
                // An unpack folder of a program that ended without removing it (killed).
                if (owners.Abandoned(entry->path().filename().string())) {
                    abandoned.push_back(entry->path());
                    abandonedSize += SizeOf(entry->path());
                }
            }
            continue;
        }
        if (!entry->is_regular_file(ignored) || entry->is_symlink(ignored))
            continue;
        const uint64_t size = entry->file_size(ignored);
        const fs::file_time_type changed = entry->last_write_time(ignored);
        if (ignored)
            continue;
        total += size;
        if (entry->path() != fs::path(keep))
            files.push_back({changed, entry->path(), size});
    }
    for (const fs::path& path : abandoned) {
        std::error_code failed;
        fs::remove_all(path, failed);
    }
    if (total <= limit)
        return abandonedSize;
    std::sort(files.begin(), files.end(), [](const CachedFile& a, const CachedFile& b) {
        return std::tie(a.changed, a.path) < std::tie(b.changed, b.path);
    });
    fs::path root = fs::path(folder).lexically_normal();
    if (!root.has_filename())
        root = root.parent_path();  // the trailing '/'
    uint64_t removed = abandonedSize;
    for (const CachedFile& file : files) {
        if (total + abandonedSize - removed <= limit)
            break;
        std::error_code failed;
        if (!fs::remove(file.path, failed))
            continue;
        removed += file.size;
        // Emptied folders up to the cache folder itself.
        for (fs::path parent = file.path.parent_path().lexically_normal();
             parent != root && parent.string().size() > root.string().size();
             parent = parent.parent_path()) {
            if (!fs::is_empty(parent, failed) || failed || !fs::remove(parent, failed))
                break;
        }
    }
    return removed;
}
