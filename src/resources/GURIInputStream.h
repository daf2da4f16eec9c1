#pragma once
// A stream read straight from a URL: http and https through our own GET loop (redirects, proxy),
// ftp through an FTP session, other schemes (file) through POCO's URI stream opener. Every network
// transfer has connect and read timeouts and a size cap; https always verifies the server's
// certificate against the system's trusted certificates.

#include "base/GString.h"
#include "base/Ref.h"
#include "resources/GStream.h"
#include "resources/IProgressObserver.h"

#include <Poco/Net/HTTPResponse.h>

#include <atomic>
#include <istream>
#include <memory>
#include <mutex>
#include <string>

namespace Poco::Net {
class HTTPClientSession;
class FTPClientSession;
}  // namespace Poco::Net

// Process-wide settings.
extern std::string Poco_proxyHost;   // proxy for http requests; empty: none
extern uint16_t Poco_proxyPort;      // 80
extern int Poco_MAX_REDIRECTS;       // 10: the tenth redirect in a row fails the open
extern int Poco_timeoutSeconds;      // connect, send and receive timeout of network transfers
extern int64_t Poco_maxContentSize;  // the most bytes one network transfer may deliver
// The most seconds an http response's head (status line and headers) may take to arrive in
// full, however it is paced; the download deadline bounds it too. Its size is bounded by the
// HTTP library (at most 100 fields of at most 8 KB).
extern double Poco_responseHeadSeconds;  // 30
// Limits of one download, the open included; 0 switches a limit off. A transfer that runs past
// its deadline fails with "timed out"; one that delivers fewer than the minimum rate of bytes per
// second, averaged over a window of seconds, fails with "download too slow".
extern int Poco_downloadDeadlineSeconds;    // 300
extern int64_t Poco_downloadMinRate;        // 100 bytes per second
extern int Poco_downloadRateWindowSeconds;  // 30
// Seconds on a steady clock; the download limits read it (tests drive a clock of their own).
extern double (*Poco_downloadClock)();

class GURIInputStream : public GStream {
public:
    // Opens url. *result receives S_OK, or E_FAIL with the message in GetErrorText(); a failed
    // stream stays valid and answers E_POINTER to reads.
    GURIInputStream(const char* url, IProgressObserver* observer, HRESULT* result);
    ~GURIInputStream() override;

    // Up to count bytes of the body; 0 bytes at its end. E_FAIL on a network error, when the body
    // ends before its announced length, or when it grows past Poco_maxContentSize.
    HRESULT Read(void* buffer, ULONG count, ULONG* got) override;
    virtual HRESULT SetProgressObserver(IProgressObserver* observer);

    // Ends every network transfer of this process that is under way: its waits end at once and
    // it fails with "cancelled". For a program that closes while downloads hang; transfers
    // opened afterwards are not affected.
    static void CancelAll();

    bool IsHttp() const { return http; }  // http or https
    const Poco::Net::HTTPResponse& GetResponse() const { return response; }
    int64_t GetContentLength() const { return contentLength; }  // -1: not announced
    const GStringT<char>& GetErrorText() const { return errorText; }
    uint32_t GetBytesRead() const { return bytesRead; }

private:
    void OpenHttp(const std::string& url);
    void OpenFtp(const std::string& url);
    void Fail(const char* displayText);
    // Checks the download limits (the rate only after a read); sets errorText and answers false
    // when one is broken. Otherwise bounds the next wait for data by what the limits leave.
    bool WithinLimits(bool afterRead);
    // The connection CancelAll shuts down (-1: none); called before that socket closes. A stream
    // already cancelled shuts a new connection down at once.
    void Attach(int socket);

    std::unique_ptr<Poco::Net::HTTPClientSession> session;
    std::unique_ptr<Poco::Net::FTPClientSession> ftp;
    std::unique_ptr<std::istream> ownedBody;
    std::istream* body = nullptr;
    uint32_t bytesRead = 0;
    uint64_t totalRead = 0;
    int64_t contentLength = 0;
    Ref<IProgressObserver> observer;
    double started = 0;        // when the open began (download clock)
    double windowStarted = 0;  // when the current rate window began
    uint64_t windowRead = 0;   // totalRead when it began
    bool http = false;
    bool broken = false;  // a read failed; later reads fail too
    Poco::Net::HTTPResponse response;
    GStringT<char> errorText;
    std::mutex attachMutex;  // guards attachedSocket against CancelAll
    int attachedSocket = -1;
    std::atomic<bool> cancelled {false};
};
