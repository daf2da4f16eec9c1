// GFile: fetching a remote resource (http, https, ftp) into its cache file before the reader
// runs, so a remote world loads like a local one.

#include "resources/GFile.h"

#include "resources/CacheTrim.h"
#include "resources/GFileInfo.h"
#include "resources/GURIInputStream.h"
#include "resources/PathUtils.h"
#include "resources/TempSession.h"

#include <Poco/DateTimeParser.h>
#include <Poco/Exception.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const ULONG kPieceSize = 65536;

// Copies the stream into a private temporary file in target's folder and renames it into place,
// so no reader ever sees a half-written cache file. Answers 0, or -1 with the reason in why.
int CopyToFile(GURIInputStream& stream, const std::string& target, std::string& why)
{
    const size_t sep = target.find_last_of('/');
    std::string temp =
        (sep == std::string::npos ? std::string() : target.substr(0, sep + 1)) + ".fetch-XXXXXX";
    const int fd = mkstemp(&temp[0]);
    if (fd < 0) {
        why = "cannot create a temporary file beside " + target;
        return -1;
    }
    const ExitRemovalGuard partial(temp.c_str());
    std::string piece(kPieceSize, '\0');
    int result = 0;
    for (;;) {
        ULONG got = 0;
        if (FAILED(stream.Read(&piece[0], kPieceSize, &got))) {
            why = stream.GetErrorText().isEmpty() ? "read error" : stream.GetErrorText().c_str();
            result = -1;
            break;
        }
        if (got == 0)
            break;
        for (ULONG done = 0; done < got;) {
            const ssize_t n = write(fd, piece.data() + done, got - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                why = "cannot write " + temp;
                result = -1;
                break;
            }
            done += ULONG(n);
        }
        if (result < 0)
            break;
    }
    if (close(fd) != 0 && result == 0) {
        why = "cannot write " + temp;
        result = -1;
    }
    if (result == 0 && rename(temp.c_str(), target.c_str()) != 0) {
        why = "cannot rename into " + target;
        result = -1;
    }
    if (result < 0)
        unlink(temp.c_str());
    return result;
}

}  // namespace

void GFile::TakeResponse(const GURIInputStream& stream)
{
    if (!stream.IsHttp())
        return;
    const Poco::Net::HTTPResponse& response = stream.GetResponse();
    std::string type = response.getContentType();
    const size_t parameters = type.find(';');
    if (parameters != std::string::npos)
        type.resize(parameters);
    while (!type.empty() && type.back() == ' ')
        type.pop_back();
    AssignString(mimeType, type);
    const int64_t length = stream.GetContentLength();
    contentLength = length > 0 && length <= int64_t(UINT32_MAX) ? uint32_t(length) : 0;
    const std::string date = response.get("Last-Modified", response.get("Date", ""));
    if (!date.empty()) {
        try {
            int zone = 0;
            lastModified = Poco::DateTimeParser::parse(date, zone).timestamp();
        } catch (const Poco::Exception&) {
            // An unreadable date leaves the time stamp alone.
        }
    }
}

int GFile::FetchRemote()
{
    // The cache file stands for the URL while it is there and not older than the request's
    // refresh time. Without a cache folder the download goes into a private temporary file.
    const bool cached = !cacheDirectory.isEmpty() && localClass == kLocalCache &&
        tcsprefix(localFile, cacheDirectory) && !HasDotDotSegment(localFile);
    if (cached) {
        GFileInfo info;
        uint32_t error = 0;
        GString message;
        if (ExistsFile(localFile, &info, error, message) && S_ISREG(info.status.st_mode) &&
            (refreshTime.epochMicroseconds() <= 0 || info.lastModified >= refreshTime)) {
            localReady = true;
            return 0;
        }
    }

    HRESULT hr = S_OK;
    Ref<GURIInputStream> stream = new GURIInputStream(url, progressObserver, &hr);
    if (FAILED(hr)) {
        // A request nobody wants any more (the program is closing) fails quietly.
        if ((flags & kFileReportErrors) && !killed)
            Fail("%s", stream->GetErrorText().c_str());
        return -1;
    }
    TakeResponse(*stream);

    std::string target;
    if (cached) {
        target = localFile.c_str();
    } else {
        GString temp;
        if (!GetTempFile(temp)) {
            if (flags & kFileReportErrors)
                Fail("No temporary file for %s", url.c_str());
            return -1;
        }
        target = temp.c_str();
    }
    std::string why;
    if (CopyToFile(*stream, target, why) < 0) {
        if ((flags & kFileReportErrors) && !killed)
            Fail("Download of %s failed: %s", url.c_str(), why.c_str());
        if (!cached)
            GDeleteFile(target.c_str());
        return -1;
    }
    if (cached)
        TrimCacheFolder(cacheDirectory.c_str(), cacheSizeLimit, target);
    else
        SetLocalFile(target.c_str(), kLocalTemp, false);
    localReady = true;
    return 0;
}
