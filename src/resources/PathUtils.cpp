/*
 * Joins, splits and converts paths and URLs as text, and creates or looks up the folders the
 * program uses. The work is done on std::string in local helpers, and most public functions wrap
 * them, turning null into an empty string or a failure and copying the result to a GString.
 * ProtocolHost decides what counts as the root of a name; CombineSub relies on it to stop "../",
 * and Combine to resolve a name that starts at the host. Folders are made either with MakeFolder,
 * open to the umask, or with MakePrivateFolder, for this user alone.
 */
#include "resources/PathUtils.h"

#include "resources/TempSession.h"

#include "resources/GFileFormat.h"

#include <Poco/DigestEngine.h>
#include <Poco/Path.h>
#include <Poco/SHA1Engine.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

bool StartsWith(const std::string& s, const char* prefix)
{
    return s.compare(0, strlen(prefix), prefix) == 0;
}

bool StartsWithNoCase(const std::string& s, const char* prefix)
{
    const size_t n = strlen(prefix);
    if (s.size() < n)
        return false;
    // The casts are needed because tolower is undefined for negative char values.
    for (size_t i = 0; i < n; ++i)
        if (tolower((unsigned char)s[i]) != tolower((unsigned char)prefix[i]))
            return false;
    return true;
}

// Scheme-and-host, drive or share part of name (see GetProtocolHost).
bool ProtocolHost(const std::string& full, std::string& out)
{
    const std::string name = StartsWith(full, "file://") ? full.substr(7) : full;
    const size_t colon = name.find(':');
    if (colon != std::string::npos && colon <= 2) {
        size_t end = colon + 1;
        if (end < name.size() && name[end] == '\\')
            ++end;
        out = name.substr(0, end);
        if (out.size() == 2)
            out += '\\';
        return true;
    }
    if (colon != std::string::npos) {
        size_t host = colon + 1;
        // host is at most name.size() here, so compare does not throw when the colon is the last
        // character.
        if (name.compare(host, 2, "//") == 0)
            host += 2;
        else if (host < name.size() && name[host] == '/')
            host += 1;
        const size_t slash = name.find('/', host);
        out = slash != std::string::npos ? name.substr(0, slash + 1) : name.substr(0, host);
        return true;
    }
    // A share needs both its server and share names closed by a backslash: "\\server\share\dir"
    // gives "\\server\share\".
    if (StartsWith(name, "\\\\")) {
        const size_t server = name.find('\\', 2);
        if (server == std::string::npos)
            return false;
        const size_t share = name.find('\\', server + 1);
        if (share == std::string::npos)
            return false;
        out = name.substr(0, share + 1);
        return true;
    }
    return false;
}

// Length of the part of base that "../" never climbs out of: its scheme and host or its
// drive when base begins with them; 0 otherwise.
size_t RootLength(const std::string& base)
{
    std::string root;
    if (!ProtocolHost(base, root))
        return 0;
    const size_t offset = StartsWith(base, "file://") ? 7 : 0;
    return base.compare(offset, root.size(), root) == 0 ? offset + root.size() : 0;
}

std::string CombineSub(std::string base, const char* relText)
{
    const size_t root = RootLength(base);
    const char* rel = relText ? relText : "";
    while (rel[0] == '.') {
        // Tested left to right, so rel[2] is read just when rel[1] is a dot and the end of the
        // text is never passed.
        const bool up = rel[1] == '.' && IsPathSeparator(rel[2]);
        // The size test keeps the unsigned subtraction below from wrapping. With an empty base,
        // "../a" keeps its step.
        if (up && base.size() >= 2) {
            if (base.size() > root) {
                // Drop the last name: from the character before a trailing separator (or the
                // last character) left to the next separator or the first character.
                size_t p = base.size() - (IsPathSeparator(base.back()) ? 2 : 1);
                while (p > 0 && !IsPathSeparator(base[p]))
                    --p;
                // Never cuts into the root, whatever separator the search stopped at.
                base.resize(std::max(p + 1, root));
            }
            rel += 3;
        } else if (IsPathSeparator(rel[1])) {
            rel += 2;
        } else {
            break;
        }
    }
    return base + rel;
}

std::string Combine(const char* baseText, const char* relText)
{
    const std::string base = baseText ? baseText : "";
    const char* rel = relText ? relText : "";
    if (IsPathSeparator(rel[0]) && rel[1] != rel[0]) {
        std::string host;
        if (ProtocolHost(base, host))
            return CombineSub(host, rel + 1);
    }
    return CombineSub(base, rel);
}

// Cut at the first '?' (when cutQuery), then at the last '#'.
std::string CutQueryAndFragment(const char* name)
{
    std::string s = name ? name : "";
    // Cutting the query first also removes any '#' inside it, so the later search sees just what
    // stood before the '?'.
    const size_t query = s.find('?');
    if (query != std::string::npos)
        s.resize(query);
    const size_t hash = s.rfind('#');
    if (hash != std::string::npos)
        s.resize(hash);
    return s;
}

// A local path from a "file://" name: "file:///C|/dir" and "file:///C:/dir" give "C:/dir",
// "file:///dir" keeps its root ("/dir"), "file://server/dir" gives "server/dir".
void LocalFromFileUrl(std::string& s)
{
    if (!StartsWith(s, "file://"))
        return;
    const bool drive = StartsWithNoCase(s, "file:///") && s.size() > 9 &&
        isalpha((unsigned char)s[8]) && (s[9] == '|' || s[9] == ':');
    if (drive) {
        s.erase(0, 8);
        const size_t bar = s.find('|');
        if (bar != std::string::npos)
            s[bar] = ':';
    } else {
        s.erase(0, 7);
    }
}

// Creates one folder with the given mode; true when a folder exists there afterwards.
bool MakeFolder(const std::string& path, mode_t mode)
{
    // Creating first and asking afterwards leaves no gap in which another process could make the
    // folder and cause a false failure.
    if (mkdir(path.c_str(), mode) == 0)
        return true;
    if (errno != EEXIST)
        return false;
    struct stat st;
    // stat follows links, so a link to a folder is accepted.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder private to this user: created 0700, or an existing one of this user narrowed to it.
bool MakePrivateFolder(const std::string& path)
{
    if (mkdir(path.c_str(), 0700) == 0)
        return true;
    if (errno != EEXIST)
        return false;
    struct stat st;
    // lstat does not follow links, so a symbolic link in the folder's place is refused, as is a
    // folder owned by another user.
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    // 077 selects the group and other bits: 0755 leaves 055 and needs the chmod, 0700 leaves 0 and
    // skips it.
    return (st.st_mode & 077) == 0 || chmod(path.c_str(), 0700) == 0;
}

}  // namespace

// Case counts. A null argument gives false, and an empty prefix matches any text.
bool tcsprefix(const char* text, const char* prefix)
{
    return text && prefix && strncmp(text, prefix, strlen(prefix)) == 0;
}

bool GetProtocolHost(const char* name, GString& out)
{
    std::string result;
    if (!name || !ProtocolHost(name, result))
        return false;
    AssignString(out, result);
    return true;
}

// Unlike CombinePath, this gives a leading separator in rel no special meaning; it is simply
// appended.
bool CombinePathSub(const char* base, const char* rel, GString& out)
{
    AssignString(out, CombineSub(base ? base : "", rel));
    return true;
}

bool CombinePath(const char* base, const char* rel, GString& out)
{
    AssignString(out, Combine(base, rel));
    return true;
}

int CreateAbsolutePath(const char* base, const char* name, GString& out)
{
    if (!name)
        return -1;
    const bool rooted = IsPathSeparator(name[0]);
    bool absolute = (name[0] == '\\' && name[1] == '\\') || (strchr(name, ':') && !rooted) ||
        (base && base[0] == '/' && name[0] == '/');
    // Overrides the colon test, so "./a:b" is still joined to the base.
    if (name[0] == '~' || name[0] == '.')
        absolute = false;
    if (absolute) {
        out = name;
    } else {
        // Names the base folder itself, so nothing is appended.
        const bool here = strcmp(name, "./") == 0 || strcmp(name, ".\\") == 0;
        CombinePath(base, here ? "" : name, out);
    }
    return 1;
}

void AbsoluteFileUrl(const char* name, GString& out)
{
    const std::string text = name ? name : "";
    const size_t colon = text.find(':');
    const size_t separator = text.find_first_of("/\\");
    // A scheme of two or more letters before any separator (a one-letter one is a drive).
    const bool scheme = colon != std::string::npos && colon > 1 &&
        (separator == std::string::npos || colon < separator);
    if (text.empty() || scheme || text[0] == '~') {
        out = text.c_str();
        return;
    }
    // The error_code form reports a failure instead of throwing, and the text is then passed on as
    // it came.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(text, error);
    if (error) {
        out = text.c_str();
        return;
    }
    std::string path;
    // A literal '%' is escaped so that DecodeLocalEscapes gives the same name back: "a%20b"
    // becomes "a%2520b". The normal form is worked out from the text alone, without resolving
    // links.
    for (const char c : absolute.lexically_normal().string())
        path += c == '%' ? std::string("%25") : std::string(1, c);
    AssignString(out, "file://" + path);
}

// Decodes each segment on its own and just once, so "%2541" gives "%41" and not "A". Malformed
// escapes are copied as they stand.
std::string DecodeLocalEscapes(const std::string& name)
{
    auto hex = [](char c) {
        return c >= '0' && c <= '9' ? c - '0'
            : c >= 'a' && c <= 'f'  ? c - 'a' + 10
            : c >= 'A' && c <= 'F'  ? c - 'A' + 10
                                    : -1;
    };
    std::string out, segment;
    bool escaped = false;  // whether the current segment decoded an escape
    auto endSegment = [&](size_t start, size_t end) {
        // A segment that decodes to a dot step keeps its escapes.
        if (escaped && (segment == "." || segment == ".."))
            segment = name.substr(start, end - start);
        out += segment;
        segment.clear();
        escaped = false;
    };
    size_t start = 0;
    for (size_t i = 0; i < name.size(); i++) {
        const char c = name[i];
        if (IsPathSeparator(c)) {
            endSegment(start, i);
            out += c;
            start = i + 1;
            continue;
        }
        // The bound makes sure both digits exist, so a trailing "%2" is plain text.
        if (c == '%' && i + 2 < name.size() && hex(name[i + 1]) >= 0 && hex(name[i + 2]) >= 0) {
            const char decoded = char(hex(name[i + 1]) * 16 + hex(name[i + 2]));
            // "%2F", "%5C" and "%00" stay escaped, so decoding cannot add a segment or end the
            // name early.
            if (decoded != '\0' && !IsPathSeparator(decoded)) {
                segment += decoded;
                escaped = true;
                i += 2;
                continue;
            }
        }
        segment += c;
    }
    // The last segment has no separator after it to close it.
    endSegment(start, name.size());
    return out;
}

void GetPath(const char* name, GString& out)
{
    std::string s = CutQueryAndFragment(name);
    const size_t sep = s.find_last_of("/\\");
    if (sep != std::string::npos)
        s.resize(sep + 1);
    LocalFromFileUrl(s);
    AssignString(out, s);
}

void GetFileName(const char* name, GString& out)
{
    std::string s = CutQueryAndFragment(name);
    const size_t sep = s.find_last_of("/\\");
    if (sep != std::string::npos)
        s.erase(0, sep + 1);
    AssignString(out, s);
}

bool GetTempPath(GString& out)
{
    std::string temp;
    try {
        temp = Poco::Path::temp();
    } catch (...) {
        return false;
    }
    if (temp.empty())
        return false;
    // Callers can append a file name directly.
    if (!IsPathSeparator(temp.back()))
        temp += '/';
    AssignString(out, temp);
    return true;
}

bool GetTempFile(GString& out)
{
    GString folder;
    if (!GetTempSessionFolder(folder))
        return false;
    // The name is appended without a separator, so the session folder has to end with one.
    std::string name = std::string(folder.c_str()) + "orvane-XXXXXX";
    // mkstemp fills in the X characters in place and creates the file, which reserves the name.
    // The empty file remains after the descriptor is closed.
    const int fd = mkstemp(&name[0]);
    if (fd < 0)
        return false;
    close(fd);
    AssignString(out, name);
    return true;
}

bool GetCurrentDirectory(GString& out)
{
    char buffer[2048];
    // A path longer than the buffer makes getcwd fail, and out is left alone.
    if (!getcwd(buffer, sizeof buffer))
        return false;
    out = buffer;
    return true;
}

// Creates just the last folder, so its parent must exist. The argument gets a trailing separator
// even when creation then fails.
bool GCreateDirectory(GString& path)
{
    if (path.isEmpty())
        return false;
    if (!IsPathSeparator(path[path.getLength() - 1]))
        path += "/";
    return MakeFolder(path.c_str(), 0777);
}

// Makes the base and each folder of rel, but not the file. "a/b/c.wrl" under "/m" creates "/m/",
// "/m/a/" and "/m/a/b/", then appends "c.wrl". Folders made before a failure remain, and out is
// set just on success.
bool CombineCreateDirectory(const char* base, const char* rel, GString& out)
{
    const char* r = rel ? rel : "";
    // Checked before anything is created, so a refused name leaves no folders behind.
    if (HasDotDotSegment(r))
        return false;
    GString folder(base);
    if (!GCreateDirectory(folder))
        return false;
    std::string joined = folder.c_str();
    // The folder already ends with a separator, so one leading separator in rel is skipped.
    if (IsPathSeparator(*r))
        ++r;
    for (; *r; ++r) {
        const bool sep = IsPathSeparator(*r);
        joined += sep ? '/' : *r;
        if (sep && !MakeFolder(joined, 0777))
            return false;
    }
    AssignString(out, joined);
    return true;
}

bool ExistsFile(const char* path)
{
    struct stat st;
    // A folder counts as existing too; use a stricter test where a regular file is needed.
    return path && stat(path, &st) == 0;
}

bool GDeleteFile(const char* path)
{
    return path && unlink(path) == 0;
}

void GetErrorMessage(int error, GString& out)
{
    char buffer[256];
    // The GNU form returns the text, which need not be in buffer, so the returned pointer is what
    // gets assigned.
    out = strerror_r(error, buffer, sizeof buffer);
}

bool IsWinProtocol(const char*)
{
    return false;
}

bool GetUserCacheDirectory(GString& out)
{
    std::string base;
    const char* xdg = getenv("XDG_CACHE_HOME");
    if (xdg && xdg[0] == '/') {  // a relative value is to be ignored
        base = xdg;
    } else {
        // Without a usable XDG_CACHE_HOME the home folder decides, from HOME or else the user
        // database: "/home/u" gives "/home/u/.cache/orvane/".
        const char* home = getenv("HOME");
        if (!home || home[0] != '/') {
            const passwd* pw = getpwuid(geteuid());
            home = pw ? pw->pw_dir : nullptr;
        }
        if (!home || home[0] != '/')
            return false;
        base = std::string(home) + "/.cache";
    }
    // Stops at one character, so a base of "/" is not emptied.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    // The parent is made private too when it is new (as a cache home should be).
    if (mkdir(base.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    const std::string folder = base + "/orvane";
    if (!MakePrivateFolder(folder))
        return false;
    AssignString(out, folder + "/");
    return true;
}

bool GetInstallationDirectory(GString& out)
{
    char exe[4096];
    // readlink writes no terminating zero, so the string below is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return false;
    std::string path(exe, size_t(n));
    const size_t sep = path.rfind('/');
    if (sep == std::string::npos)
        return false;
    // A program at "/opt/x/app" gives "/opt/x/share/orvane/"; whether that folder exists is not
    // checked.
    AssignString(out, path.substr(0, sep + 1) + "share/orvane/");
    return true;
}

bool HasDotDotSegment(const char* name)
{
    if (!name)
        return false;
    const char* segment = name;
    for (const char* p = name;; ++p) {
        // The end of the text closes a segment just as a separator does, so "a/.." is caught,
        // while "a..b" and "..." are not.
        if (*p == '\0' || IsPathSeparator(*p)) {
            if (p - segment == 2 && segment[0] == '.' && segment[1] == '.')
                return true;
            if (*p == '\0')
                return false;
            segment = p + 1;
        }
    }
}

void AddNameHash(std::string& name, const std::string& source, size_t maxLength)
{
    Poco::SHA1Engine sha1;
    sha1.update(source);
    // Thirteen characters: '~' and twelve hex digits. UrlToFilePath folds '~' to '_', so a name it
    // leaves unfolded cannot look like one marked here.
    const std::string marker = "~" + Poco::DigestEngine::digestToHex(sha1.digest()).substr(0, 12);

    // Keep a short extension at the end so the format still follows from the name.
    const size_t segment =
        name.find_last_of("/\\") == std::string::npos ? 0 : name.find_last_of("/\\") + 1;
    std::string ext;
    const char* dot = GetExtp(name.c_str() + segment);
    // A segment that is nothing but its extension, such as ".wrl", counts as a name, and an
    // extension longer than 16 characters is not kept apart.
    if (dot && dot != name.c_str() + segment && strlen(dot) <= 16) {
        ext = dot;
        name.resize(name.size() - ext.size());
    }
    // A maxLength of 0 means no limit. With 40, a 30-character stem and ".wrl", the total of 47 is
    // too long, so the stem is cut to 40 - 13 - 4 = 23.
    if (maxLength && name.size() + marker.size() + ext.size() > maxLength) {
        const size_t keep =
            maxLength > marker.size() + ext.size() ? maxLength - marker.size() - ext.size() : 0;
        // The marker and extension are never shortened, so a very small maxLength can still be
        // exceeded.
        name.resize(std::min(name.size(), keep));
    }
    name += marker;
    name += ext;
}
