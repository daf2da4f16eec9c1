#pragma once
// GFileInfo: a file's status (times, mode, size) as the operating system reports it, and
// ExistsFile, which fills it.

#include "base/GString.h"

#include <Poco/File.h>
#include <Poco/Mutex.h>
#include <Poco/Timestamp.h>

#include <cstdint>
#include <sys/stat.h>

class GFileInfo : public Poco::File {
public:
    GFileInfo() = default;

    struct stat status { };  // as filled by stat
    GString text;            // unused
    Poco::Timestamp statusChanged {0};
    Poco::Timestamp lastAccess {0};
    Poco::Timestamp lastModified {0};
    uint32_t mode = 0;
    int64_t size = 0;
    uint32_t reserved[2] = {0, 0};
    Poco::FastMutex lock;

    GFileInfo(const GFileInfo&) = delete;
    GFileInfo& operator=(const GFileInfo&) = delete;
};

// Without info: true only for an existing path that is not a folder. With info: true for any
// existing path, folders included, and info filled. On failure error holds the error number
// (EISDIR for a folder in the first form) and message its text.
bool ExistsFile(const char* path, GFileInfo* info, uint32_t& error, GString& message);
