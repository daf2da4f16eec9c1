#include "resources/GURIInputStream.h"

#include <Poco/Exception.h>
#include <Poco/Net/Context.h>
#include <Poco/Net/DialogSocket.h>
#include <Poco/Net/FTPClientSession.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/RejectCertificateHandler.h>
#include <Poco/Net/SSLException.h>
#include <Poco/Net/SSLManager.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/URI.h>
#include <Poco/URIStreamOpener.h>

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <set>
#include <thread>

std::string Poco_proxyHost;
uint16_t Poco_proxyPort = 80;
int Poco_MAX_REDIRECTS = 10;
int Poco_timeoutSeconds = 30;
int64_t Poco_maxContentSize = int64_t(256) << 20;
double Poco_responseHeadSeconds = 30;
int Poco_downloadDeadlineSeconds = 300;
int64_t Poco_downloadMinRate = 100;
int Poco_downloadRateWindowSeconds = 30;

namespace {

double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

double (*Poco_downloadClock)() = SteadySeconds;

namespace {

Poco::Timespan Timeout()
{
    return Poco::Timespan(std::max(Poco_timeoutSeconds, 1), 0);
}

// The client TLS context: peers are verified against the system's trusted certificates (and the
// host name against the certificate); a certificate that does not verify is rejected, never
// accepted. Built once; when it cannot be built https is refused with the reason.
Poco::Net::Context::Ptr TlsContext(std::string& failure)
{
    static std::once_flag once;
    static Poco::Net::Context::Ptr context;
    static std::string reason;
    std::call_once(once, [] {
        try {
            Poco::Net::initializeSSL();
            Poco::Net::Context::Params params;
            params.verificationMode = Poco::Net::Context::VERIFY_RELAXED;
            params.loadDefaultCAs = true;
            context = new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, params);
            Poco::Net::SSLManager::instance().initializeClient(
                nullptr, new Poco::Net::RejectCertificateHandler(false), context);
        } catch (const Poco::Exception& e) {
            context = nullptr;
            reason = e.displayText();
        }
    });
    failure = reason;
    return context;
}

std::unique_ptr<Poco::Net::HTTPClientSession> MakeSession(const Poco::URI& uri)
{
    std::unique_ptr<Poco::Net::HTTPClientSession> session;
    if (uri.getScheme() == "https") {
        std::string failure;
        Poco::Net::Context::Ptr context = TlsContext(failure);
        if (!context)
            throw Poco::Net::SSLException("https is not available: certificates cannot be verified",
                                          failure);
        session.reset(new Poco::Net::HTTPSClientSession(uri.getHost(), uri.getPort(), context));
    } else {
        session.reset(new Poco::Net::HTTPClientSession(uri.getHost(), uri.getPort()));
    }
    if (!Poco_proxyHost.empty())
        session->setProxy(Poco_proxyHost, Poco_proxyPort);
    session->setTimeout(Timeout(), Timeout(), Timeout());
    return session;
}

// Ends the wait for a response head that has not arrived in full within its time: each byte of a
// head sent a byte at a time comes within the receive timeout, so that timeout alone would let
// such a server hold the open for ever. The watch shuts the connection's socket down (the raw
// socket: a TLS layer is not to be driven from a second thread), so the waiting read ends.
class ResponseHeadWatch {
public:
    ResponseHeadWatch(Poco::Net::HTTPClientSession& session, double seconds)
        : socket(session.socket().impl()->sockfd())
    {
        thread = std::thread([this, seconds] {
            std::unique_lock<std::mutex> lock(mutex);
            const auto limit = std::chrono::duration<double>(std::max(seconds, 0.0));
            if (!wake.wait_for(lock, limit, [this] { return finished; })) {
                fired = true;
                ::shutdown(socket, SHUT_RDWR);
            }
        });
    }
    ~ResponseHeadWatch()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            finished = true;
        }
        wake.notify_one();
        thread.join();
    }
    // True when the head took too long; the session's socket is then shut down.
    bool Fired() const { return fired; }

private:
    const int socket;
    std::mutex mutex;
    std::condition_variable wake;
    bool finished = false;
    std::atomic<bool> fired {false};
    std::thread thread;
};

// Every stream alive, for CancelAll.
std::mutex gStreamsMutex;
std::set<GURIInputStream*> gStreams;

constexpr const char* kCancelled = "cancelled";

bool IsHttpScheme(const std::string& scheme)
{
    return scheme == "http" || scheme == "https";
}

// An FTP session whose every wait is bounded: the welcome, the commands and the passive data
// connection (connect and transfer) all use the session's timeout.
class TimedFtpSession : public Poco::Net::FTPClientSession {
public:
    TimedFtpSession(const Poco::Net::StreamSocket& socket, const Poco::Timespan& timeout)
        : FTPClientSession(ReadWelcome(socket, timeout), false)
    {
        setTimeout(timeout);
    }

protected:
    // The library would wait for the welcome with its own, longer timeout.
    static const Poco::Net::StreamSocket& ReadWelcome(const Poco::Net::StreamSocket& socket,
                                                      const Poco::Timespan& timeout)
    {
        Poco::Net::DialogSocket dialog(socket);
        dialog.setReceiveTimeout(timeout);
        std::string welcome;
        const int status = dialog.receiveStatusMessage(welcome);
        if (!isPositiveCompletion(status))
            throw Poco::Net::FTPException("Cannot receive status message", welcome, status);
        return socket;
    }

    Poco::Net::StreamSocket establishDataConnection(const std::string& command,
                                                    const std::string& arg) override
    {
        // Only the port is taken from the server's answer: the data connection goes to the
        // host of the control connection, never to an address the server names.
        const Poco::Net::SocketAddress offered = sendPassiveCommand();
        const Poco::Net::SocketAddress address(_pControlSocket->peerAddress().host(),
                                               offered.port());
        Poco::Net::StreamSocket data;
        dataSocket = data;
        data.connect(address, getTimeout());
        data.setReceiveTimeout(getTimeout());
        data.setSendTimeout(getTimeout());
        std::string response;
        const int status = sendCommand(command, arg, response);
        if (!isPositivePreliminary(status))
            throw Poco::Net::FTPException(command + " command failed", response, status);
        return data;
    }

public:
    Poco::Net::StreamSocket dataSocket;  // shares the data connection, to bound its waits
};

}  // namespace

GURIInputStream::GURIInputStream(const char* url, IProgressObserver* observer, HRESULT* result)
    : observer(observer)
{
    {
        std::lock_guard<std::mutex> lock(gStreamsMutex);
        gStreams.insert(this);
    }
    started = windowStarted = Poco_downloadClock();
    const std::string text = url ? url : "";
    try {
        const Poco::URI uri(text);
        const std::string& scheme = uri.getScheme();
        if (IsHttpScheme(scheme)) {
            http = true;
            OpenHttp(text);
        } else if (scheme == "ftp") {
            OpenFtp(text);
        } else {
            ownedBody.reset(Poco::URIStreamOpener::defaultOpener().open(uri));
            body = ownedBody.get();
        }
        if (body)
            body->exceptions(std::ios::badbit);  // read errors arrive with their message
    } catch (const Poco::Exception& e) {
        Fail(e.displayText().c_str());
    } catch (const std::exception& e) {
        Fail(e.what());
    }
    if (result)
        *result = body ? S_OK : E_FAIL;
}

void GURIInputStream::CancelAll()
{
    std::lock_guard<std::mutex> lock(gStreamsMutex);
    for (GURIInputStream* stream : gStreams) {
        std::lock_guard<std::mutex> attached(stream->attachMutex);
        stream->cancelled = true;
        // The raw socket, as the head watch does: the waiting read ends with it.
        if (stream->attachedSocket >= 0)
            ::shutdown(stream->attachedSocket, SHUT_RDWR);
    }
}

void GURIInputStream::Attach(int socket)
{
    std::lock_guard<std::mutex> lock(attachMutex);
    attachedSocket = socket;
    if (cancelled && socket >= 0)
        ::shutdown(socket, SHUT_RDWR);
}

void GURIInputStream::Fail(const char* displayText)
{
    Attach(-1);
    if (cancelled)
        displayText = kCancelled;
    body = nullptr;
    ownedBody.reset();
    session.reset();
    ftp.reset();
    errorText = "Error opening url: '";
    errorText += displayText;
}

void GURIInputStream::OpenHttp(const std::string& url)
{
    Poco::URI resolved(url);
    int redirects = 0;
    for (;;) {
        std::unique_ptr<Poco::Net::HTTPClientSession> connection = MakeSession(resolved);
        std::string path = resolved.getPathAndQuery();
        if (path.empty())
            path = "/";
        Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, path,
                                       Poco::Net::HTTPMessage::HTTP_1_1);
        connection->sendRequest(request);
        // Detached again before the connection closes, unless it becomes the session.
        Attach(connection->socket().impl()->sockfd());
        struct Detach {
            GURIInputStream* stream;
            ~Detach()
            {
                if (stream)
                    stream->Attach(-1);
            }
        } detach {this};
        double headSeconds = Poco_responseHeadSeconds;
        if (Poco_downloadDeadlineSeconds > 0)
            headSeconds = std::min(headSeconds,
                                   Poco_downloadDeadlineSeconds - (Poco_downloadClock() - started));
        std::istream* head = nullptr;
        {
            ResponseHeadWatch watch(*connection, headSeconds);
            try {
                head = &connection->receiveResponse(response);
            } catch (const Poco::Exception&) {
                if (!watch.Fired())
                    throw;
            }
            if (watch.Fired()) {
                char text[80];
                std::snprintf(text, sizeof text, "the response headers took longer than %g s",
                              headSeconds);
                throw Poco::TimeoutException(text);
            }
        }
        std::istream& received = *head;
        const int status = response.getStatus();
        if (status == Poco::Net::HTTPResponse::HTTP_MOVED_PERMANENTLY ||
            status == Poco::Net::HTTPResponse::HTTP_FOUND ||
            status == Poco::Net::HTTPResponse::HTTP_SEE_OTHER) {
            resolved.resolve(response.get("Location"));
            Attach(-1);
            connection.reset();
            if (!IsHttpScheme(resolved.getScheme()))
                throw Poco::Net::UnsupportedRedirectException(url);
            if (++redirects >= Poco_MAX_REDIRECTS)
                throw Poco::Net::HTTPException("Too many redirects", url);
            continue;
        }
        if (status != Poco::Net::HTTPResponse::HTTP_OK)
            throw Poco::Net::HTTPException(response.getReason(), url);
        contentLength = response.getContentLength64();
        if (contentLength > Poco_maxContentSize)
            throw Poco::Net::HTTPException("Content larger than the size limit", url);
        session = std::move(connection);
        detach.stream = nullptr;
        body = &received;
        return;
    }
}

void GURIInputStream::OpenFtp(const std::string& url)
{
    const Poco::URI uri(url);
    // Our own connect with a timeout: the library's FTP opener waits as long as the system does.
    Poco::Net::StreamSocket socket;
    socket.connect(Poco::Net::SocketAddress(uri.getHost(), uri.getPort()), Timeout());
    socket.setReceiveTimeout(Timeout());
    socket.setSendTimeout(Timeout());
    Attach(socket.impl()->sockfd());
    ftp.reset(new TimedFtpSession(socket, Timeout()));

    std::string user = "anonymous", password = "orvane@localhost";
    const std::string& info = uri.getUserInfo();
    if (!info.empty()) {
        const size_t colon = info.find(':');
        Poco::URI::decode(info.substr(0, colon), user);
        password.clear();
        if (colon != std::string::npos)
            Poco::URI::decode(info.substr(colon + 1), password);
    }
    ftp->login(user, password);
    ftp->setFileType(Poco::Net::FTPClientSession::TYPE_BINARY);
    body = &ftp->beginDownload(uri.getPath());
    // The transfer waits on the data connection; the control socket stays open as long.
    Attach(static_cast<TimedFtpSession*>(ftp.get())->dataSocket.impl()->sockfd());
}

GURIInputStream::~GURIInputStream()
{
    {
        std::lock_guard<std::mutex> lock(gStreamsMutex);
        gStreams.erase(this);
    }
    body = nullptr;
    ownedBody.reset();
    session.reset();
    try {
        ftp.reset();
    } catch (...) {
        // closing a broken control connection
    }
}

bool GURIInputStream::WithinLimits(bool afterRead)
{
    const double now = Poco_downloadClock();
    if (Poco_downloadDeadlineSeconds > 0 && now - started >= Poco_downloadDeadlineSeconds) {
        errorText = "Error reading url: 'timed out";
        return false;
    }
    // The rate is measured on what a read delivered: before it, data may be waiting unread.
    const bool rated = Poco_downloadMinRate > 0 && Poco_downloadRateWindowSeconds > 0;
    if (rated && afterRead && now - windowStarted >= Poco_downloadRateWindowSeconds) {
        if (double(totalRead - windowRead) < double(Poco_downloadMinRate) * (now - windowStarted)) {
            errorText = "Error reading url: 'download too slow";
            return false;
        }
        windowStarted = now;
        windowRead = totalRead;
    }
    // A wait for data ends when a limit would be broken, so a stalled server is noticed in time.
    double wait = Poco_timeoutSeconds;
    if (Poco_downloadDeadlineSeconds > 0)
        wait = std::min(wait, Poco_downloadDeadlineSeconds - (now - started));
    if (rated)
        wait =
            std::min(wait, std::max(Poco_downloadRateWindowSeconds - (now - windowStarted), 0.0));
    // At least a second: limits are kept to the second, and a wait of a few milliseconds would
    // fail a server that is merely busy.
    const Poco::Timespan timeout(Poco::Timespan::TimeDiff(std::max(wait, 1.0) * 1e6));
    if (session)
        session->socket().setReceiveTimeout(timeout);
    else if (ftp)
        static_cast<TimedFtpSession*>(ftp.get())->dataSocket.setReceiveTimeout(timeout);
    return true;
}

HRESULT GURIInputStream::Read(void* buffer, ULONG count, ULONG* got)
{
    if (got)
        *got = 0;
    if (!body)
        return E_POINTER;
    if (broken)
        return E_FAIL;
    const bool network = session || ftp;
    // Never take more than one byte past the cap from the network.
    if (network) {
        const uint64_t room = (uint64_t)Poco_maxContentSize + 1 -
            std::min<uint64_t>(totalRead, Poco_maxContentSize + 1);
        count = (ULONG)std::min<uint64_t>(count, room);
        if (!WithinLimits(false)) {
            broken = true;
            return E_FAIL;
        }
    }
    std::streamsize n = 0;
    try {
        if (network && count > 0) {
            // What has arrived, without waiting for the rest of count: a slow server is then
            // measured between reads.
            body->read(static_cast<char*>(buffer), 1);
            n = body->gcount();
            if (n == 1)
                n += body->readsome(static_cast<char*>(buffer) + 1, count - 1);
        } else {
            body->read(static_cast<char*>(buffer), count);
            n = body->gcount();
        }
    } catch (const Poco::Exception& e) {
        n = body->gcount();
        broken = true;
        errorText = "Error reading url: '";
        errorText += e.displayText().c_str();
    } catch (const std::exception& e) {
        n = body->gcount();
        broken = true;
        errorText = "Error reading url: '";
        errorText += e.what();
    }
    bytesRead += (uint32_t)n;
    totalRead += (uint64_t)n;
    if (got)
        *got = (ULONG)n;
    if (network && cancelled) {
        // What a shut-down connection delivers is not the content's end.
        broken = true;
        errorText = "Error reading url: '";
        errorText += kCancelled;
        return E_FAIL;
    }
    // A wait cut short by a limit reads as that limit, not as the socket's timeout; a transfer
    // that has just completed is not failed.
    const bool complete =
        !broken && (n == 0 || (http && contentLength > 0 && totalRead >= (uint64_t)contentLength));
    if (network && !complete && !WithinLimits(true)) {
        broken = true;
        return E_FAIL;
    }
    if (broken)
        return E_FAIL;
    if (network && totalRead > (uint64_t)Poco_maxContentSize) {
        broken = true;
        errorText = "Error reading url: 'content larger than the size limit";
        return E_FAIL;
    }
    if (n == 0 && count > 0 && http && contentLength > 0 && totalRead < (uint64_t)contentLength) {
        // The connection closed before the announced length: the body is cut short.
        broken = true;
        errorText = "Error reading url: 'connection closed before the end of the content";
        return E_FAIL;
    }
    return S_OK;
}

HRESULT GURIInputStream::SetProgressObserver(IProgressObserver* newObserver)
{
    observer = newObserver;
    return S_OK;
}
