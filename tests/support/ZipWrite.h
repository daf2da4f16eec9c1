#pragma once
// Writes a zip archive of the given entries, in this order, as a test's fixture.

#include <minizip/zip.h>

#include <string>
#include <utility>
#include <vector>

inline std::string WriteZip(const std::string& path,
                            const std::vector<std::pair<std::string, std::string>>& entries)
{
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    for (const auto& [entry, bytes] : entries) {
        zipOpenNewFileInZip(zip, entry.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr,
                            Z_DEFLATED, Z_DEFAULT_COMPRESSION);
        zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    return path;
}
