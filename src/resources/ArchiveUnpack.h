#pragma once
// Unpacking archives to disk: every entry of a zip archive into a folder (minizip), and a gzip
// file into another file (zlib). Messages go to the current reporter's Error output when the
// report flag is set. Entries that are absolute or contain ".." are never written, and the
// limits below bound what one archive may put on disk.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>
#include <zlib.h>

typedef void* unzFile;

// The most bytes one unpack may write (or a gzip stream hand out as it is read, all its members
// together), and the most entries a zip archive may have.
extern int64_t Unzip_maxTotalSize;
extern int32_t Unzip_maxEntries;

// Creates a folder and every missing parent (mode 0755). 1 on success; 0 for an empty path or
// when a parent cannot be created.
int makedir(const char* path);

// Writes the archive's current entry below destination. Answers a minizip result (0 success),
// kUnzipEntryRefused when the entry is larger than budget allows (it is then left out, with a
// warning), or kUnzipEntryLink for a symbolic link, which is left out (its data is the link's
// target, not a member). budget, when given, holds the bytes still allowed and is charged with what is written.
int zip_extract_currentfile(unzFile archive, const char* destination, int64_t* budget = nullptr);

// The answers of zip_extract_currentfile for an entry left out for its size, and for a symbolic
// link (minizip's own results are 0 or negative).
constexpr int kUnzipEntryRefused = 1;
constexpr int kUnzipEntryLink = 2;

// Failures of unpacking.
enum : int {
    kUnpackOpenFailed = -1,  // the source cannot be opened, or decompression or writing failed
    kUnpackNoFolder = -2,    // the destination folder cannot be made or entered
    kUnpackNoOutput = -3,    // the output file cannot be created
};

// Extracts every entry of the archive at path into the folder destination, in archive order,
// leaving out each entry larger than what is left of Unzip_maxTotalSize and every symbolic link
// (with one warning for the archive), and stopping at a damaged one. 0 once the archive
// was opened and the folder entered, kUnpackOpenFailed when the archive cannot be opened,
// kUnpackNoFolder when the folder cannot be entered.
// The archive is opened once, as a regular file (anything else fails at once, never waits).
int zip_file_uncompress(const char* path, const char* destination, int report);
// The same for the archive open at fd (read through the descriptor alone, never by name; path
// only names it in messages). fd stays open.
int zip_descriptor_uncompress(int fd, const char* path, const char* destination, int report);

// The entry names of the zip archive at path (or open at fd) in archive order, at most
// Unzip_maxEntries of them; empty when it is not a regular file holding a zip archive.
std::vector<std::string> zip_entry_names(const char* path);
std::vector<std::string> zip_entry_names(int fd);

// Decompresses the gzip file at path (or open at fd, read from its start through the descriptor;
// fd stays open, path names it in messages) into a new file at output. 0 on success,
// kUnpackOpenFailed when the gzip file cannot be opened or decompression or writing fails,
// kUnpackNoOutput when output cannot be created.
int gz_file_uncompress(const char* path, const char* output, int report);
int gz_descriptor_uncompress(int fd, const char* path, const char* output, int report);

// The copy loop of gz_file_uncompress; closes both files. 0 or -1.
int gz_uncompress(gzFile in, FILE* out, int report);

// Reports "Unzip-Error: <message>", except for failures to close a file.
void error(const char* message);
