#pragma once
// Writes a zip archive of the given entries, in this order, as a test's fixture.

#include <minizip/zip.h>
#include <sys/stat.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

// Entries named in links are stored as symbolic links, as a Unix zip tool stores them: made on
// Unix, the link type in their mode, the link's target as their data.
inline std::string WriteZip(const std::string& path,
                            const std::vector<std::pair<std::string, std::string>>& entries,
                            const std::set<std::string>& links)
{
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    for (const auto& [entry, bytes] : entries) {
        zip_fileinfo info {};
        const bool link = links.count(entry) > 0;
        info.external_fa = uLong(link ? (S_IFLNK | 0777) : (S_IFREG | 0644)) << 16;
        zipOpenNewFileInZip4(zip, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                             Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                             Z_DEFAULT_STRATEGY, nullptr, 0, (3 << 8) | 20, 0);
        zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    return path;
}

inline std::string WriteZip(const std::string& path,
                            const std::vector<std::pair<std::string, std::string>>& entries)
{
    return WriteZip(path, entries, {});
}
