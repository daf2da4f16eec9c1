#pragma once
// Keeping the download cache under its size: the oldest files go first.

#include <cstdint>
#include <string>

// Removes the cache folder's oldest files (by their last change: when they were downloaded)
// until the files left take at most limit bytes; never the file keep (a full path), downloads
// still being written or locks (hidden names) or folders unpacked for a world that a running
// program has open ("~dir-"). Unpack folders that no running program owns go whatever their
// size, and folders emptied on the way too. Answers the bytes removed.
uint64_t TrimCacheFolder(const std::string& folder, uint64_t limit, const std::string& keep);
