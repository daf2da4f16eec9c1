// GFile: the load step, which turns a stored request into a file a reader can open.

#include "resources/GFile.h"
#include "resources/TempSession.h"

#include "base/ReadableFile.h"
#include "resources/ArchiveWorld.h"
#include "resources/FormatClasses.h"
#include "resources/GFileInfo.h"
#include "resources/GUrlCache.h"
#include "resources/PathUtils.h"
#include "resources/UnZipFile.h"
#include "resources/UnpackFolders.h"
#include "resources/UrlFile.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const int kEmptyRequest = -99992;
const int kRefused = -99994;
const int kRedirected = -99998;
// Go on and process, reading the URL itself.
const int kProcessUrl = -99999;
const int kProcessUrlToo = -99993;
// url files and file: URLs may point at each other; a request is re-targeted this often at most.
const int kMaxRestarts = 8;
const size_t kMaxReportedName = 260;
const char* const kMediaUrn = "urn:web3d:media:";

// Null gives an empty string. The cast to unsigned char is needed because tolower is undefined for
// negative values, which bytes above 127 become where char is signed.
std::string Lower(const char* text)
{
    std::string s = text ? text : "";
    for (char& c : s)
        c = (char)tolower((unsigned char)c);
    return s;
}

// The path of a "file:" URL's rest. A POSIX path keeps its root; a drive ("C|/x", "C:/x") does
// not get one, and its '|' becomes ':'.
std::string FileUrlPath(const char* rest)
{
    // The leading slashes are all skipped and one is put back unless a drive follows: "///home/a"
    // gives "/home/a", "///C|/x" gives "C:/x", and "a.wrl", which had none, stays relative.
    const char* p = rest;
    while (*p == '/')
        ++p;
    std::string path = p;
    // Must come before the drive test, which looks for ':' and would miss "C|".
    const size_t bar = path.find('|');
    if (bar != std::string::npos)
        path[bar] = ':';
    const bool drive = path.size() >= 2 && isalpha((unsigned char)path[0]) && path[1] == ':';
    if (p != rest && !drive)
        path.insert(0, "/");
    return path;
}

}  // namespace

int GFile::ProcessEx()
{
    return Process();
}

int GFile::SetArchiveMainLocalFile(GFileFormat archiveFormat)
{
    return isArchiveFmt(archiveFormat) ? -1 : 0;
}

// Judges a file by its name: sets processedFile and extension, and where the ending tells,
// compressed and format. A name without an extension returns early and leaves compressed and
// format as they were.
int GFile::ProcessExtension(const char* nameIn)
{
    const std::string name = nameIn ? nameIn : "";  // may be one of our own fields
    AssignString(processedFile, name);
    extension = "";
    const char* dot = GetExtp(name.c_str());
    if (!dot)
        return 0;
    const std::string ext = Lower(dot + 1);
    if (ext == "z" || ext == "gz") {
        compressed = true;
        // For "photo.jpg.gz" the base is "photo.jpg". If that names a format other than VRML,
        // processedFile takes the shorter name; a VRML file keeps its compressed name, as Process
        // does not unpack it. If the base tells nothing, the URL is asked instead.
        const std::string base = name.substr(0, size_t(dot - name.c_str()));
        format = GetFileType(base.c_str(), nullptr);
        if (format != kFormatNone && !isVrmlFmt(format))
            AssignString(processedFile, base);
        else if (format == kFormatNone && !url.isEmpty())
            format = GetFileType(url, nullptr);
    } else if (ext == "wgz" || ext == "wrz") {
        compressed = true;
    } else if (ext == "zip" || ext == "kmz") {
        compressed = true;
        format = GetFileType(url, nullptr);
    } else {
        compressed = false;
    }
    // Kept without its dot and in lower case, which the comparison with "url" and "vrl" in Process
    // relies on.
    AssignString(extension, ext);
    return 0;
}

// Follows the request from one target to the next until ProcessScheme asks for no restart, then
// unpacks, settles the format and checks that the file is there. The mutex is held throughout,
// fetching included, so other threads should try it rather than wait for it.
int GFile::Process()
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    bool readUrlItself = false;
    int result = 0;
    for (int restarts = 0;; ++restarts) {
        if (url.isEmpty()) {
            if (localFile.isEmpty()) {
                if (reporter)
                    reporter->Warning("Empty url given");
                state = kFileNothing;
                return kEmptyRequest;
            }
            ProcessExtension(localFile);
            if (extension == "url" || extension == "vrl") {
                // A copy, so that the path and the name in the warning hold still while
                // ReadUrlFile works on this object.
                const GString path = localFile;
                const int read = ReadUrlFile(*this, path);
                if (read < 0) {
                    if (reporter)
                        reporter->Warning("Can't read url from url file %s", path.c_str());
                    return read;
                }
            }
        }
        // Still empty means a plain local file, which has no scheme to handle; a url file read
        // above may have filled it.
        if (url.isEmpty())
            break;
        // Judged again now that there is a URL, since ProcessExtension consults it for some
        // compressed names.
        ProcessExtension(localFile);
        if (isArchiveFmt(format))
            flags |= kFileShowFailure;
        const char* colon = strchr(url, ':');
        if (!colon)
            break;
        scheme.Assign(url.c_str(), int(colon - url.c_str()));

        const Flow flow = ProcessScheme(result, readUrlItself);
        if (flow == Flow::Stop)
            return result;
        if (flow == Flow::Unpack)
            break;
        // The count starts at 0, so eight restarts are followed and the request for a ninth fails.
        if (restarts == kMaxRestarts) {
            Fail("Too many redirections for %s", localFile.c_str());
            state = kFileFailed;
            return -1;
        }
    }

    // VRML is left as it is, even when compressed, and content held in the URL has no file to
    // unpack.
    if (!isVrmlFmt(format) && !(flags & kFileContentInUrl) && !processedFile.isEmpty()) {
        const GString source = localFile;
        result = Unpack(source);
    }
    // Has to precede the next test, because it raises readUrlItself when a URL's format stays
    // unknown.
    SettleFormat(readUrlItself);
    if (!localReady && readUrlItself && !url.isEmpty()) {
        localFile = url;
        processedFile = url;
    }
    return CheckExists(result);
}

// The text is stored in failure in either case. With kFileKeepFailure the reporter stays silent
// and GFileRef::KeepFailure picks the text up for the handle.
void GFile::Fail(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    failure.FormatNV(1024, format, args);
    va_end(args);
    // Goes through "%s" because the finished text may contain a '%' from a URL, such as "%20".
    if (reporter && !(flags & kFileKeepFailure))
        reporter->Error("%s", failure.c_str());
}

// Decides by scheme what becomes of the request. Restart means url or localFile was re-targeted
// and Process must look again, Unpack leaves its loop and goes on with the file, and Stop returns
// result at once, with state already set to failed.
GFile::Flow GFile::ProcessScheme(int& result, bool& readUrlItself)
{
    result = 0;
    if (scheme == "http") {
        const char* rest =
            strstr(url, "/urn:web3d:media:/") ? theCache.isUmelUrnMirror(url) : nullptr;
        // A copy that is found spares the fetch. Otherwise the scheme is still "http" and control
        // falls through to the protocol check further down.
        if (rest) {
            GString copy;
            bool found = false;
            if (theCache.GetUmelUrl(rest, copy, found) && found) {
                SetLocalFile(copy, kLocalNamed, true);
                homeUrl = "";
                localReady = true;
                state = kFileLocal;
                return Flow::Unpack;
            }
        } else if (strstr(url, "/_cached/")) {
            refreshTime = Poco::Timestamp(0);
        }
    }

    if (scheme == "urn") {
        if (!tcsprefix(url, kMediaUrn))
            return Flow::Unpack;
        const GString& base = theCache.mediaBaseUrl;
        const char* name = url.c_str() + strlen(kMediaUrn);
        // Leaves a relative name to join to the base: "urn:web3d:media:/textures/a.jpg" gives
        // "textures/a.jpg".
        while (*name == '/')
            ++name;
        // A ".." segment could lead out of the media base, so such a name is refused like an empty
        // one.
        if (base.isEmpty() || !*name || HasDotDotSegment(name)) {
            result = kRefused;
            return Flow::Unpack;
        }
        // A media-library name is a file under the media base URL.
        GString full;
        CombinePath(base, name, full);
        SetUrl(full);
        return Flow::Restart;
    }
    if (scheme == "data") {
        const char* p = url.c_str() + 5;
        while (*p == '/')
            ++p;
        // The media type ends at the first ';' or ',': "data:image/png;base64,..." gives
        // "image/png". With neither, the whole rest is taken.
        const size_t length = strcspn(p, ";,");
        mimeType.Assign(p, int(length));
        format = GetDataUrlFormat(url);
        flags |= kFileContentInUrl;
        SetLocalFile("", kLocalInUrl, true);
        localReady = true;
        state = kFileLocal;
        return Flow::Unpack;
    }
    if (scheme == "file") {
        const std::string path = FileUrlPath(url.c_str() + 5);
        SetLocalFile(path.c_str(), kLocalNamed, true);
        // Emptied so that the next pass takes the local file branch, where a path ending in ".url"
        // is read in its turn.
        url = "";
        homeUrl = "";
        localReady = true;
        return Flow::Restart;
    }
    if (!IsProtocolOk(scheme)) {
        // A one-letter scheme is a drive letter: the URL names a file. Any other is a scheme
        // this browser cannot fetch; saying so beats a misleading "no such file".
        if (scheme.getLength() > 1) {
            Fail("Unsupported URL scheme \"%s\" in %s", scheme.c_str(), url.c_str());
            state = kFileFailed;
            result = -1;
            return Flow::Stop;
        }
        result = kRefused;
        // Makes Process take the whole URL, such as "C:/a.wrl", as the file name, unless a local
        // file is ready already.
        readUrlItself = true;
        return Flow::Unpack;
    }
    if (FetchRemote() < 0) {
        state = kFileFailed;
        result = -1;
        return Flow::Stop;
    }
    return Flow::Unpack;
}

// Process and ProcessLoad both come here with a copy of localFile. For an archive the children
// base is set as well, which keeps CheckExists from putting processedFile in its place.
int GFile::Unpack(const char* source)
{
    const int result = UnZipFile(source, processedFile, processedClass, format, true, true);
    if (isArchiveFmt(format) && processedClass == kLocalTemp)
        unpackHold = UnpackFolderHold::Make(processedFile.getString(), cacheDirectory.getString());
    if (isArchiveFmt(format)) {
        // The world's names resolve beside it inside the folder, not beside the archive.
        hasChildrenBase = true;
        AssignString(childrenBaseUrl, ArchiveWorldFolder(processedFile.getString(), source));
    }
    return result;
}

// Weighs the format found so far against the MIME type, then against the file's first bytes. It
// can raise readUrlItself but does not clear it, so a caller's earlier true survives.
void GFile::SettleFormat(bool& readUrlItself)
{
    if (!mimeType.isEmpty()) {
        // A recognized type such as "image/png" overrides the format found so far. A "text/" type
        // or gzip, which tells only the wrapping, counts just when no format is known yet.
        const GFileFormat code = ParseMimeType(mimeType);
        if (code != kFormatNone && code != kFormatGzip && !tcsprefix(mimeType, "text/"))
            format = code;
        else if (format == kFormatNone)
            format = code;
    }
    // HTML that came from a URL is not taken at its word: the bytes may show another format.
    if ((format == kFormatNone || (format == kFormatHtml && !url.isEmpty())) &&
        !processedFile.isEmpty()) {
        if (FILE* file = FopenReadableFile(processedFile)) {
            unsigned char bytes[40];
            // A file shorter than 40 bytes is not examined and keeps its format.
            if (fread(bytes, 1, sizeof bytes, file) == sizeof bytes) {
                const GFileFormat code = GetFileType(bytes, int(sizeof bytes));
                if (code != kFormatNone)
                    format = code;
            }
            fclose(file);
        }
    }
    if (format == kFormatNone && !url.isEmpty())
        readUrlItself = true;
}

int GFile::CheckExists(int result)
{
    // No file to look for: state and result stay as the earlier steps left them.
    if (processedFile.isEmpty())
        return result;
    uint32_t error = 0;
    GString message;
    if (ExistsFile(processedFile, nullptr, error, message)) {
        localReady = localVerified = true;
        state = kFileLocal;
    } else if (isArchiveFmt(format)) {
        // An archive passes even when the test fails, since processedFile may be its unpacked
        // folder, for which ExistsFile without info answers false with EISDIR.
        localReady = localVerified = true;
        if (!hasChildrenBase)
            childrenBaseUrl = processedFile;
        hasChildrenBase = true;
        state = kFileLocal;
    } else {
        // Without this flag the load fails just the same, but failure gets no text here.
        if (flags & kFileReportErrors) {
            const std::string name = processedFile.c_str();
            if (name.size() > kMaxReportedName)
                Fail("File Error '%s ...': %s (%d)", name.substr(0, kMaxReportedName).c_str(),
                     message.c_str(), int(error));
            else
                Fail("File Error '%s': %s (%d)", name.c_str(), message.c_str(), int(error));
        }
        state = kFileFailed;
        result = -1;
    }
    return result;
}

// Carries a load on from the code it ended with. Codes that call for the URL itself become 0, a
// redirect starts Process afresh, other negative codes are handed straight back, and the rest go
// on to unpacking.
int GFile::ProcessLoad(int code)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    bool readUrlItself = false;
    int result = code;
    if (code == kProcessUrl || code == kRefused || code == kProcessUrlToo) {
        result = 0;
        readUrlItself = true;
    } else if (code == kRedirected) {
        // A redirect to the current URL would only repeat the same request, so it is answered with
        // a warning instead.
        if (redirectUrl != url) {
            // Copied first, because Set works on the very object that owns redirectUrl. Process
            // then locks the mutex a second time, which works because it is recursive.
            const GString target = redirectUrl;
            Set(target);
            return Process();
        }
        if (reporter)
            reporter->Warning("Redirected url %s matches current !", url.c_str());
        return kRedirected;
    } else if (code < 0) {
        return code;
    }

    if (localReady && !isVrmlFmt(format)) {
        if (isArchiveFmt(format))
            localFile = cacheFile;
        const GString source = localFile;
        result = Unpack(source);
    }
    // Discarded after the call: here an unknown format leads to reading the URL only if
    // kFileReadUrlIfUnknown is set, whereas Process does so without the flag.
    bool unknown = false;
    SettleFormat(unknown);
    if (!url.isEmpty() &&
        (readUrlItself || (format == kFormatNone && (flags & kFileReadUrlIfUnknown)))) {
        localFile = url;
        processedFile = url;
    }
    return result;
}
