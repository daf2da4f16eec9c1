#include "resources/ArchiveWorld.h"

#include "resources/ArchiveUnpack.h"
#include "resources/GFileFormat.h"

#include <algorithm>
#include <filesystem>
#include <unordered_map>
#include <vector>

namespace fs = std::filesystem;

namespace {

// How far below the top of an unpacked archive its world is looked for, and in how many folders
// at most: an archive of nested folders still ends its search quickly.
const int kMaxWorldDepth = 4;
const size_t kMaxWorldFolders = 1000;

// The entries of folder sorted by name, without symbolic links: an archive's own files only,
// so a link out of the folder, or back into it, is never followed.
std::vector<fs::path> EntriesOf(const fs::path& folder)
{
    std::error_code error;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (!it->is_symlink(error))
            entries.push_back(it->path());
    std::sort(entries.begin(), entries.end());
    return entries;
}

bool IsWorldFile(const fs::path& entry)
{
    std::error_code error;
    const GFileFormat code = GetFileType(entry.string().c_str(), nullptr);
    return code >= kFormatVrml && code <= kFormatX3DCompressed && fs::is_regular_file(entry, error);
}

std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

}  // namespace

std::string FindArchiveWorld(const std::string& folder, const std::string& archive)
{
    const std::string top = WithoutTrailingSlash(folder);
    if (top.empty())
        return std::string();
    std::vector<fs::path> level {fs::path(top)};
    size_t searched = 0;
    for (int depth = 0; depth <= kMaxWorldDepth && !level.empty(); ++depth) {
        std::vector<fs::path> worlds, below;
        for (const fs::path& current : level) {
            if (searched == kMaxWorldFolders)
                break;
            ++searched;
            std::error_code error;
            for (const fs::path& entry : EntriesOf(current)) {
                if (IsWorldFile(entry))
                    worlds.push_back(entry);
                else if (fs::is_directory(entry, error))
                    below.push_back(entry);
            }
        }
        if (worlds.empty()) {
            level.swap(below);
            continue;
        }
        const std::vector<std::string> order =
            archive.empty() ? std::vector<std::string>() : zip_entry_names(archive.c_str());
        std::unordered_map<std::string, size_t> rank;
        for (size_t i = 0; i < order.size(); ++i)
            rank.emplace(order[i], i);
        const fs::path* chosen = &worlds.front();
        size_t best = order.size();
        for (const fs::path& world : worlds) {
            const auto found = rank.find(world.string().substr(top.size() + 1));
            if (found != rank.end() && found->second < best) {
                best = found->second;
                chosen = &world;
            }
        }
        return chosen->string();
    }
    return std::string();
}

std::string ArchiveWorldFolder(const std::string& folder, const std::string& archive)
{
    const std::string world = FindArchiveWorld(folder, archive);
    if (world.empty())
        return folder.empty() || folder.back() == '/' ? folder : folder + '/';
    return world.substr(0, world.rfind('/') + 1);
}
