// GFile: storing a requested name, its URL, base and local file.

#include "resources/GFile.h"

#include "resources/PathUtils.h"
#include "resources/UnpackFolders.h"
#include "resources/UrlLocalNames.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

// Text up to and including the last '/' or '\'; empty when it has neither.
std::string FolderOf(const char* text)
{
    const std::string s = text ? text : "";
    const size_t sep = s.find_last_of("/\\");
    return sep == std::string::npos ? std::string() : s.substr(0, sep + 1);
}

// A ':' with more than two characters before it and no '\' before it: a scheme, not a drive.
bool HasScheme(const char* name)
{
    const char* colon = strchr(name, ':');
    if (!colon || colon - name <= 2)
        return false;
    const char* backslash = strchr(name, '\\');
    return !backslash || backslash > colon;
}

// A data: URL has no folders (its content is its text): a '/' inside it separates nothing.
// A data: world's names resolve against the base of what named it; with none, its base is
// this, against which no name resolves.
const char* const kNoDataBase = "data:";

}  // namespace

int GFile::Set(const char* nameIn, int, int)
{
    const std::string input = nameIn ? nameIn : "";  // the name may be one of our own fields
    scheme = "";
    title = "";
    mimeType = "";
    fragment = "";
    size = -1;
    SetState(kFileSetUp);

    const char* name = input.c_str();
    while (isspace((unsigned char)*name))
        ++name;

    const bool relative =
        name[0] == '~' || name[0] == '.' || (!strchr(name, ':') && !IsPathSeparator(name[0]));
    if (relative) {
        if (name[0] == '.' && IsPathSeparator(name[1]))
            name += 2;
        if (tcsprefix(homeUrl, "data:")) {
            url = name;
            Fail("\"%s\" is named by a data: world that has no base URL to resolve it against",
                 name);
            SetState(kFileFailed);
            return -1;
        }
        GString full;
        if (!homeUrl.isEmpty()) {
            CombinePath(homeUrl, name, full);
            return SetUrl(full);
        }
        if (!homeFolder.isEmpty()) {
            CombinePath(homeFolder, name, full);
            return SetResolved(full);
        }
    } else if (name[0] == '/' && !homeUrl.isEmpty()) {
        // A name rooted at '/' takes the scheme and host of the base URL.
        const char* slashes = strstr(homeUrl, "//");
        const char* hostEnd = slashes ? strchr(slashes + 2, '/') : nullptr;
        if (hostEnd) {
            const std::string full = std::string(homeUrl.c_str(), hostEnd) + name;
            return SetResolved(full.c_str());
        }
    }
    return SetResolved(name);
}

// The name is resolved already; resolving it again could recurse without end on a relative
// base folder or a base URL of unusual form.
int GFile::SetResolved(const char* name)
{
    if (!tcsprefix(name, "file://") && HasScheme(name))
        return SetUrl(name);
    url = "";
    homeUrl = "";
    localReady = false;
    return SetLocalFile(tcsprefix(name, "file://") ? name + 7 : name, kLocalNamed, true);
}

int GFile::SetUrl(const char* urlIn)
{
    std::string rest = urlIn ? urlIn : "";
    if (rest.compare(0, 4, "url:") == 0)
        rest.erase(0, 4);
    const size_t hash = rest.rfind('#');
    if (hash != std::string::npos) {
        fragment = rest.substr(hash + 1).c_str();
        rest.resize(hash);
    } else {
        fragment = "";
    }
    AssignString(url, rest);

    struct Prefix {
        const char* text;
        const GString& folder;
        GLocalFileClass kind;
    };
    const Prefix prefixes[] = {
        {"install:", installationDirectory, kLocalInstall},
        {"cache:", cacheDirectory, kLocalCache},
    };
    for (const Prefix& prefix : prefixes) {
        if (rest.compare(0, strlen(prefix.text), prefix.text) != 0)
            continue;
        const std::string name = rest.substr(strlen(prefix.text));
        if (prefix.folder.isEmpty() || name.find("..") != std::string::npos) {
            SetState(kFileFailed);
            return -1;
        }
        url = "";
        homeUrl = "";
        localReady = true;
        SetLocalFile((std::string(prefix.folder.c_str()) + name).c_str(), prefix.kind, false);
        SetState(kFileSetUp);
        return 1;
    }

    if (rest.compare(0, 5, "data:") == 0) {
        // What SetHome gave is the base of what named the URL: the base of the content's names.
        const GString holder = GetHomeUrl();
        hasChildrenBase = true;
        childrenBaseUrl = holder.isEmpty() ? GString(kNoDataBase) : holder;
        homeUrl = "";
    } else {
        homeUrl = FolderOf(rest.c_str()).c_str();
    }
    GString name;
    const size_t colon = rest.find(':');
    if (colon == std::string::npos || colon == 1)
        UrlGetLocalFileName_FromLocalFilePath(rest.c_str(), name);
    else
        UrlGetLocalFileName_FromUrl(rest.c_str(), name);
    if (name.isEmpty()) {  // no cache name inside the cache folder
        SetState(kFileFailed);
        return -1;
    }
    SetLocalFile((std::string(cacheDirectory.c_str()) + name.c_str()).c_str(), kLocalCache, false);
    localReady = false;
    SetState(kFileSetUp);
    return 1;
}

int GFile::SetHome(const char* base, int)
{
    GString cut;
    UrlGetBase(base, cut);
    if (tcsprefix(base, "file://") || !HasScheme(cut)) {
        homeFolder = cut;
        homeUrl = "";
    } else {
        homeUrl = cut;
        homeFolder = "";
    }
    return 1;
}

int GFile::SetLocalFile(const char* pathIn, GLocalFileClass kind, bool splitQuery)
{
    const std::string path = pathIn ? pathIn : "";
    std::string local = path;
    if (splitQuery) {
        size_t hash = path.rfind('#');
        if (hash != std::string::npos && path.find('/', hash) != std::string::npos)
            hash = std::string::npos;
        const size_t query = path.rfind('?');
        size_t split = hash;
        if (query != std::string::npos && (hash == std::string::npos || query < hash))
            split = query;
        if (split != std::string::npos) {
            fragment = path.substr(split + 1).c_str();
            local.resize(split);
        }
    }
    // A name from a world or the user is a URL: its escapes stand for the file's characters.
    // The folder stays a name, as the names combined with it are, so it is decoded once.
    homeFolder = FolderOf(local.c_str()).c_str();
    if (kind == kLocalNamed)
        local = DecodeLocalEscapes(local);
    AssignString(localFile, local);
    processedFile = localFile;
    localVerified = false;
    if (format == kFormatNone)
        format = GetFileType(localFile, nullptr);
    localClass = processedClass = kind;
    cacheFile = kind == kLocalCache ? path.c_str() : "";
    // A file of an unpacked archive (another world of it, opened by an Anchor) keeps the archive.
    unpackHold = UnpackFolderHold::Of(local);
    return 1;
}
