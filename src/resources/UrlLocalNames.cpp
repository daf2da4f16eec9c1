/*
 * Maps a URL or path to a name inside the cache folder. The URL cache is asked first; only when it
 * gives no path there is a flat name built from the text itself, by stripping, folding and, where
 * needed, hashing.
 */
#include "resources/UrlLocalNames.h"

#include "resources/GFile.h"
#include "resources/GUrlCache.h"
#include "resources/PathUtils.h"

#include <cstring>
#include <string>

namespace {

const size_t kMaxCacheName = 250;

}  // namespace

int UrlGetBase(const char* url, GString& base)
{
    GetPath(url, base);
    return 1;
}

int UrlGetLocalFileName_FromLocalFilePath(const char* nameIn, GString& out)
{
    std::string name = nameIn ? nameIn : "";
    const GString& cacheFolder = GFile::cacheDirectory;
    if (!cacheFolder.isEmpty() && tcsprefix(name.c_str(), cacheFolder))
        name.erase(0, size_t(cacheFolder.getLength()));
    if (name.compare(0, 7, "http://") == 0)
        name.erase(0, 7);

    if (!name.empty()) {
        const size_t hash = name.rfind('#');
        if (hash != std::string::npos)
            name.resize(hash);
        // The hash is taken from the text before folding: "a/b" and "a:b" both fold to "a_b", and
        // only the hash can tell them apart.
        const std::string source = name;
        bool folded = false;
        for (char& c : name) {
            if (c && strchr("*/:;<>?\\|", c)) {
                c = '_';
                folded = true;
            }
        }
        // '~' marks hashed names, so a name holding one is hashed too.
        if (folded || name.size() > kMaxCacheName || name.find('~') != std::string::npos)
            AddNameHash(name, source, kMaxCacheName);
    }
    // These would name the cache folder itself or its parent.
    if (name == "." || name == "..")
        name.clear();
    AssignString(out, name);
    return false;
}

int UrlGetLocalFileName_FromUrl(const char* url, GString& out)
{
    GString path;
    const GString& cacheFolder = GFile::cacheDirectory;
    if (!cacheFolder.isEmpty() && theCache.GetLocalPath(url, path) &&
        tcsprefix(path, cacheFolder)) {
        const char* rel = path.c_str() + cacheFolder.getLength();
        // Drops the separator left when cacheFolder has no trailing one, so out stays relative.
        if (*rel == '/' || *rel == '\\')
            ++rel;
        out = rel;
        return true;
    }
    return UrlGetLocalFileName_FromLocalFilePath(url, out);
}
