#pragma once
// Path and URL utilities.
//
// Free functions that take apart and join URLs and local paths and that query and create
// folders and files. URLs, POSIX paths and Windows-style names (drive letters, backslashes,
// "\\server\share\" names) pass through the same functions. None keeps state or reports.

#include "base/GString.h"

#include <string>

// True when text begins with prefix (case-sensitive byte comparison). Null text or prefix: false.
bool tcsprefix(const char* text, const char* prefix);

// '/' or '': both separate names in every path form.
inline bool IsPathSeparator(char c)
{
    return c == '/' || c == '\\';
}

// --- Taking names apart and joining them ---

// The scheme and host ("http://host/"), the drive ("C:\") or the share ("\\server\share\")
// of a name; false and out untouched when the name has none.
bool GetProtocolHost(const char* name, GString& out);

// base with the relative name applied: leading "./" steps are dropped and each "../" drops
// the base's last name. A scheme-and-host or drive root is never climbed out of.
bool CombinePathSub(const char* base, const char* rel, GString& out);

// As CombinePathSub; a name rooted at one '/' or '\' is taken from the base's scheme and host.
bool CombinePath(const char* base, const char* rel, GString& out);

// The absolute form of name: copied when it already is absolute (a scheme, a drive, a share,
// or a '/' name against a '/' base), else combined with base. -1 for a null name, else 1.
int CreateAbsolutePath(const char* base, const char* name, GString& out);

// A world's name as opened by the user: a local path (relative or not) becomes the file: URL of
// its absolute, normalised path, so that every name in the world resolves against the world's
// folder whatever the working folder is; a '%' in it is written "%25", so that decoding gives
// the name back. Names with a scheme are copied unchanged.
void AbsoluteFileUrl(const char* name, GString& out);

// A local name with its URL escapes ("%20") decoded. A '%' that starts no escape stays, and so
// does an escape that would add to the path what the name does not show: a separator (%2f, %5c),
// a NUL, or a "." or ".." segment ("%2e%2e"), so the decoded name never reaches a file that the
// name as written does not.
std::string DecodeLocalEscapes(const std::string& name);

// The folder part of a URL or path, ending with its separator; query and fragment removed,
// "file://" names turned into local paths.
void GetPath(const char* name, GString& out);

// The last name of a URL or path, without query or fragment.
void GetFileName(const char* name, GString& out);

// --- Folders and files ---

// The temporary folder, ending with a separator; false when none is known.
bool GetTempPath(GString& out);

// A fresh temporary file in this process's session folder (TempSession.h), created empty and
// private (mkstemp), so no other process can take the name first; false when none could be made.
bool GetTempFile(GString& out);

// The working folder; false when it cannot be read.
bool GetCurrentDirectory(GString& out);

// Creates the folder (appending '/' to path when it ends with no separator); true when the
// folder exists afterwards.
bool GCreateDirectory(GString& path);

// base joined with rel, each folder along rel created; the last part of rel is created only
// when it ends with a separator. Refused (false, nothing created) when rel has a ".." segment.
bool CombineCreateDirectory(const char* base, const char* rel, GString& out);

// True when the file system finds the path (file or folder).
bool ExistsFile(const char* path);

// True when the file was removed.
bool GDeleteFile(const char* path);

// The C library's text for an error number.
void GetErrorMessage(int error, GString& out);

// Whether a scheme this program does not handle itself could be opened through the platform:
// never on this platform.
bool IsWinProtocol(const char* scheme);

// --- Folders of this program ---

// The per-user cache folder, $XDG_CACHE_HOME/orvane/ or else ~/.cache/orvane/, created with
// mode 0700 (an existing one is narrowed to 0700); refused when it is not a folder owned by
// this user. Ends with '/'.
bool GetUserCacheDirectory(GString& out);

// The installation folder: "share/orvane/" beside the executable. Ends with '/'.
bool GetInstallationDirectory(GString& out);

// --- Cache-name safety ---

// True when a '/'- or '\'-separated segment of name is exactly "..".
bool HasDotDotSegment(const char* name);

// Makes a cache name that was folded or cut unique again: inserts '~' and a short hash of
// source before the extension of name's last segment, cutting the name so that it holds at
// most maxLength characters (0: no limit).
void AddNameHash(std::string& name, const std::string& source, size_t maxLength = 0);

// Assigns a standard string to a GString.
inline void AssignString(GString& out, const std::string& text)
{
    out.Assign(text.data(), (int)text.size());
}
