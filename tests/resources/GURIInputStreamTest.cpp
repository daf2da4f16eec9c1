#include "resources/GURIInputStream.h"
#include "StreamTestUtil.h"
#include "base/Ref.h"
#include "resources/GStreamFactory.h"

#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/SecureServerSocket.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/StreamSocket.h>

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

using Poco::Net::HTTPResponse;
using Poco::Net::HTTPServerRequest;
using Poco::Net::HTTPServerResponse;

struct RequestLog {
    std::mutex mutex;
    std::vector<std::string> paths;
    void Add(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(mutex);
        paths.push_back(path);
    }
};

const std::string bodyText = "#VRML V2.0 utf8\nShape { geometry Box {} }\n";

// Routes:
//   /, /plain        200 with Content-Length
//   /nolength        200 without Content-Length, body ends when the server closes
//   /redirect/N      302 to /redirect/N-1; /redirect/0 answers 200
//   /dir/sub/start   302 "next" -> /dir/sub/next 303 "../final" -> /dir/final 200
//   /toftp           301 to an ftp URL
//   /short           announces 1000 bytes, sends 10
//   /big             5000 bytes with Content-Length; /bignolength the same without
//   anything else    404
class Handler : public Poco::Net::HTTPRequestHandler {
public:
    explicit Handler(RequestLog& log) : log(log) { }
    void handleRequest(HTTPServerRequest& request, HTTPServerResponse& response) override
    {
        const std::string path = request.getURI();
        // Logged before the answer is sent, so a client that has its response can count on the
        // entry being there, and an empty log means no handler ran.
        log.Add(path);
        // The connection closes after each response. The routes without a Content-Length depend on
        // this, because the close is the only end mark their body has.
        response.setKeepAlive(false);
        // A client sends the absolute URL when it talks to a proxy; a direct request carries a
        // path starting with "/", so the two cannot be confused.
        if (path.rfind("http://", 0) == 0) {  // asked as a proxy
            response.sendBuffer("proxied", 7);
        } else if (path == "/" || path == "/plain" || path == "/dir/final") {
            response.setContentType("model/vrml");
            response.sendBuffer(bodyText.data(), bodyText.size());
        } else if (path == "/nolength" || path == "/bignolength") {
            const std::string text = path == "/nolength" ? bodyText : std::string(5000, 'x');
            response.setContentLength(HTTPResponse::UNKNOWN_CONTENT_LENGTH);
            response.send() << text;
        } else if (path.rfind("/redirect/", 0) == 0) {
            // "/redirect/" is 10 characters long, so "/redirect/9" gives 9 and is sent on to
            // "/redirect/8". The rest must be a number, or stoi throws.
            const int n = std::stoi(path.substr(10));
            if (n == 0) {
                response.sendBuffer("arrived", 7);
            } else {
                response.set("Location", "/redirect/" + std::to_string(n - 1));
                response.setStatusAndReason(HTTPResponse::HTTP_FOUND);
                response.sendBuffer("", 0);
            }
        } else if (path == "/dir/sub/start" || path == "/dir/sub/next") {
            response.set("Location", path == "/dir/sub/start" ? "next" : "../final");
            response.setStatusAndReason(path == "/dir/sub/start" ? HTTPResponse::HTTP_FOUND
                                                                 : HTTPResponse::HTTP_SEE_OTHER);
            response.sendBuffer("", 0);
        } else if (path == "/toftp") {
            response.set("Location", "ftp://127.0.0.1/x.wrl");
            response.setStatusAndReason(HTTPResponse::HTTP_MOVED_PERMANENTLY);
            response.sendBuffer("", 0);
        } else if (path == "/short") {
            response.setContentLength(1000);
            response.send() << "0123456789";
        } else if (path == "/world.wrz") {
            // The general content type says nothing about gzip or VRML, so a reader has to find
            // out both from the bytes.
            const std::string packed = GzipMember(bodyText, gzName);
            response.setContentType("application/octet-stream");
            response.sendBuffer(packed.data(), packed.size());
        } else if (path == "/big") {
            const std::string text(5000, 'x');
            response.sendBuffer(text.data(), text.size());
        } else {
            response.setStatusAndReason(HTTPResponse::HTTP_NOT_FOUND);
            response.sendBuffer("", 0);
        }
    }

private:
    RequestLog& log;
};

class Factory : public Poco::Net::HTTPRequestHandlerFactory {
public:
    explicit Factory(RequestLog& log) : log(log) { }
    Poco::Net::HTTPRequestHandler* createRequestHandler(const HTTPServerRequest&) override
    {
        return new Handler(log);
    }

private:
    RequestLog& log;
};

// An HTTP server on 127.0.0.1 for the length of one test.
class LocalServer {
public:
    explicit LocalServer(Poco::Net::ServerSocket socket)
        : port(socket.address().port()),
          server(new Factory(log), socket, new Poco::Net::HTTPServerParams)
    {
        server.start();
    }
    ~LocalServer() { server.stopAll(true); }
    std::string Url(const std::string& path, const char* scheme = "http") const
    {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + path;
    }

    // Keep log ahead of server: the handlers hold a reference to it, so it must be built before
    // the server and destroyed after it.
    RequestLog log;
    Poco::UInt16 port;
    Poco::Net::HTTPServer server;
};

Poco::Net::ServerSocket LoopbackSocket()
{
    // Port 0 lets the system pick a free port, which is then read back from the socket's address.
    return Poco::Net::ServerSocket(Poco::Net::SocketAddress("127.0.0.1", 0));
}

// Settings changed by a test go back when it ends.
struct SettingsGuard {
    // These initializers copy the settings when the guard is built, so it has to be declared
    // before the test changes any of them.
    int timeout = Poco_timeoutSeconds;
    int64_t cap = Poco_maxContentSize;
    std::string proxyHost = Poco_proxyHost;
    uint16_t proxyPort = Poco_proxyPort;
    ~SettingsGuard()
    {
        Poco_timeoutSeconds = timeout;
        Poco_maxContentSize = cap;
        Poco_proxyHost = proxyHost;
        Poco_proxyPort = proxyPort;
    }
};

// Opens a URL that must fail and returns the error text. The constructor reports through hr
// instead of throwing, so the object still exists afterwards: Read answers E_POINTER and
// GetErrorText tells why. hr starts as S_OK so that a failure has to be written by the
// constructor.
std::string ErrorOf(const std::string& url)
{
    HRESULT hr = S_OK;
    Ref<GURIInputStream> stream = new GURIInputStream(url.c_str(), nullptr, &hr);
    EXPECT_EQ(E_FAIL, hr) << url;
    char c;
    EXPECT_EQ(E_POINTER, stream->Read(&c, 1, nullptr));
    return stream->GetErrorText().c_str();
}

}  // namespace

TEST(GURIInputStream, Http200WithAndWithoutContentLength)
{
    LocalServer server(LoopbackSocket());
    struct Case {
        const char* path;
        int64_t length;
    };
    // A missing Content-Length is reported as -1. The case with the empty path has to stay last,
    // because the check after the loop looks at the last logged request.
    for (const Case& c : {Case {"/plain", (int64_t)bodyText.size()}, Case {"/nolength", -1},
                          Case {"", (int64_t)bodyText.size()}}) {
        HRESULT hr = E_FAIL;
        Ref<GURIInputStream> stream = new GURIInputStream(server.Url(c.path).c_str(), nullptr, &hr);
        ASSERT_EQ(S_OK, hr) << stream->GetErrorText().c_str();
        EXPECT_TRUE(stream->IsHttp());
        EXPECT_EQ(c.length, stream->GetContentLength()) << c.path;
        HRESULT failure = E_FAIL;
        EXPECT_EQ(bodyText, ReadAll(stream, 5, &failure)) << c.path;
        EXPECT_EQ(S_OK, failure);
        EXPECT_EQ(bodyText.size(), stream->GetBytesRead());
    }
    EXPECT_EQ("/", server.log.paths.back());  // a URL without a path asks for "/"
}

TEST(GURIInputStream, RedirectChainUpToTheLimit)
{
    LocalServer server(LoopbackSocket());
    HRESULT hr = E_FAIL;
    // "/redirect/9" takes nine redirects, so ten requests in all, and still arrives.
    // "/redirect/10" needs one redirect more and is refused.
    Ref<GURIInputStream> nine =
        new GURIInputStream(server.Url("/redirect/9").c_str(), nullptr, &hr);
    ASSERT_EQ(S_OK, hr) << nine->GetErrorText().c_str();
    EXPECT_EQ("arrived", ReadAll(nine));

    const std::string url = server.Url("/redirect/10");
    const std::string error = ErrorOf(url);
    EXPECT_EQ(0u, error.find("Error opening url: '")) << error;
    EXPECT_NE(std::string::npos, error.find("Too many redirects")) << error;
    // The text names the URL first asked for, not the hop where the chain was given up.
    EXPECT_NE(std::string::npos, error.find(url)) << error;
}

TEST(GURIInputStream, RelativeLocationResolvesAgainstTheUrlThatSentIt)
{
    LocalServer server(LoopbackSocket());
    HRESULT hr = E_FAIL;
    // "next" sent by /dir/sub/start becomes /dir/sub/next, and "../final" sent from there becomes
    // /dir/final. Resolved against the server root instead, "next" would be /next and answer 404.
    // The log proves each hop.
    Ref<GURIInputStream> stream =
        new GURIInputStream(server.Url("/dir/sub/start").c_str(), nullptr, &hr);
    ASSERT_EQ(S_OK, hr) << stream->GetErrorText().c_str();
    EXPECT_EQ(bodyText, ReadAll(stream));
    EXPECT_EQ((std::vector<std::string> {"/dir/sub/start", "/dir/sub/next", "/dir/final"}),
              server.log.paths);
}

TEST(GURIInputStream, FailuresCarryTheReasonAndTheUrl)
{
    LocalServer server(LoopbackSocket());
    const std::string missing = server.Url("/missing.wrl");
    std::string error = ErrorOf(missing);
    EXPECT_EQ(0u, error.find("Error opening url: '")) << error;
    EXPECT_NE(std::string::npos, error.find("Not Found")) << error;
    EXPECT_NE(std::string::npos, error.find(missing)) << error;

    // The redirect is refused because it leaves HTTP: the same ftp scheme is accepted when it is
    // asked for directly.
    error = ErrorOf(server.Url("/toftp"));
    EXPECT_NE(std::string::npos, error.find("redirect")) << error;

    error = ErrorOf("gopher://127.0.0.1/x");
    EXPECT_EQ(0u, error.find("Error opening url: '")) << error;

    // A refused connection: a port that was free a moment ago.
    Poco::UInt16 port;
    {
        Poco::Net::ServerSocket socket = LoopbackSocket();
        port = socket.address().port();
    }
    ErrorOf("http://127.0.0.1:" + std::to_string(port) + "/x.wrl");
}

TEST(GURIInputStream, BodyCutShortOrTooLargeFails)
{
    SettingsGuard guard;
    LocalServer server(LoopbackSocket());
    HRESULT hr = E_FAIL;
    // The headers are complete, so the open succeeds. Only the read can notice that 10 of the 1000
    // announced bytes came, and it hands those out before it fails.
    Ref<GURIInputStream> shortBody =
        new GURIInputStream(server.Url("/short").c_str(), nullptr, &hr);
    ASSERT_EQ(S_OK, hr);
    HRESULT failure = S_OK;
    EXPECT_EQ("0123456789", ReadAll(shortBody, 4096, &failure));
    EXPECT_EQ(E_FAIL, failure);

    // /big announces 5000 bytes, so the limit of 1000 already refuses it in the open. /bignolength
    // announces nothing, so it opens and the limit can only stop it while it is being read.
    Poco_maxContentSize = 1000;
    EXPECT_NE(std::string::npos, ErrorOf(server.Url("/big")).find("size limit"));
    Ref<GURIInputStream> unannounced =
        new GURIInputStream(server.Url("/bignolength").c_str(), nullptr, &hr);
    ASSERT_EQ(S_OK, hr);
    const std::string got = ReadAll(unannounced, 300, &failure);
    EXPECT_EQ(E_FAIL, failure);
    // At most one byte past the limit may be handed out before the failure.
    EXPECT_LE(got.size(), 1001u);
}

TEST(GURIInputStream, RequestsGoThroughTheProxyWhenOneIsSet)
{
    SettingsGuard guard;
    LocalServer proxy(LoopbackSocket());
    Poco_proxyHost = "127.0.0.1";
    Poco_proxyPort = proxy.port;
    HRESULT hr = E_FAIL;
    Ref<GURIInputStream> stream =
        new GURIInputStream("http://world.example.invalid/w.wrl", nullptr, &hr);
    ASSERT_EQ(S_OK, hr) << stream->GetErrorText().c_str();
    EXPECT_EQ("proxied", ReadAll(stream));
    ASSERT_EQ(1u, proxy.log.paths.size());  // the absolute URL went to the proxy
    // Host and path are looked for separately, so a port written between them does not matter.
    EXPECT_EQ(0u, proxy.log.paths[0].find("http://world.example.invalid")) << proxy.log.paths[0];
    EXPECT_NE(std::string::npos, proxy.log.paths[0].find("/w.wrl")) << proxy.log.paths[0];
}

TEST(GURIInputStream, ServerThatNeverAnswersTimesOut)
{
    SettingsGuard guard;
    // The connect itself succeeds here, so the limit that has to fire is the one on waiting for
    // the answer.
    Poco_timeoutSeconds = 1;
    // Connections are queued by the system but nobody ever reads or answers them.
    Poco::Net::ServerSocket silent = LoopbackSocket();
    const std::string url = "http://127.0.0.1:" + std::to_string(silent.address().port()) + "/x";
    const std::string error = ErrorOf(url);
    EXPECT_NE(std::string::npos, error.find("Timeout")) << error;
}

TEST(GURIInputStream, HttpsRefusesACertificateThatDoesNotVerify)
{
    const std::string data = ORVANE_TEST_DATA "/resources/";
    // VERIFY_NONE concerns only what this server asks of its clients. The check under test is the
    // client's, which has to reject the self-signed certificate.
    Poco::Net::Context::Ptr context =
        new Poco::Net::Context(Poco::Net::Context::TLS_SERVER_USE, data + "selfsigned-key.pem",
                               data + "selfsigned-cert.pem", "", Poco::Net::Context::VERIFY_NONE);
    LocalServer server(
        Poco::Net::SecureServerSocket(Poco::Net::SocketAddress("127.0.0.1", 0), 64, context));
    const std::string error = ErrorOf(server.Url("/plain", "https"));
    EXPECT_EQ(0u, error.find("Error opening url: '")) << error;
    EXPECT_TRUE(server.log.paths.empty());  // no request went out over the unverified channel
}

TEST(GURIInputStream, FileUrlsGoThroughTheStreamOpener)
{
    TempDir dir;
    WriteFile(dir / "w.wrl", bodyText);
    HRESULT hr = E_FAIL;
    Ref<GURIInputStream> stream =
        new GURIInputStream(("file://" + dir.path + "/w.wrl").c_str(), nullptr, &hr);
    ASSERT_EQ(S_OK, hr) << stream->GetErrorText().c_str();
    EXPECT_FALSE(stream->IsHttp());
    // A file URL reports 0, where an HTTP reply without a length reports -1. So 0 does not mean an
    // empty body: the full text is still read below.
    EXPECT_EQ(0, stream->GetContentLength());
    EXPECT_EQ(bodyText, ReadAll(stream));
}

TEST(GURIInputStream, GzippedWorldOverHttpIsSniffedAndDecoded)
{
    LocalServer server(LoopbackSocket());
    HRESULT hr = E_FAIL;
    Ref<GURIInputStream> source =
        new GURIInputStream(server.Url("/world.wrz").c_str(), nullptr, &hr);
    ASSERT_EQ(S_OK, hr);
    Ref<GBufferedInputStream> stream;
    uint32_t flags = 0;
    GFileFormat format = 0;
    // The URL stream delivers the packed bytes and the factory unpacks on top of it. Only the gzip
    // flag is set, since localFile belongs to streams opened from a file path.
    ASSERT_EQ(S_OK, GStreamFactory::CreateInputStream(source, nullptr, stream, flags, format));
    EXPECT_EQ(10, format);
    EXPECT_EQ(GStreamFactory::gzip, flags);
    EXPECT_EQ(bodyText, ReadAll(stream, 3));
}

namespace {

// A minimal FTP server on 127.0.0.1 serving one file in passive mode, for the length of a test.
class LocalFtpServer {
public:
    // pasvHost: answer EPSV with an error and PASV naming this host (a server that points the
    // data connection elsewhere).
    explicit LocalFtpServer(std::string content, std::string pasvHost = "")
        : content(std::move(content)), pasvHost(std::move(pasvHost)), control(LoopbackSocket()),
          thread([this] { Serve(); })
    {
    }
    // The stop flag is looked at only while waiting for a client. A running session ends by QUIT,
    // by the client closing or by its 10-second receive timeout, and join waits for that, so
    // clients should be gone before the server is.
    ~LocalFtpServer()
    {
        stop = true;
        thread.join();
    }
    std::string Url(const std::string& path) const
    {
        return "ftp://127.0.0.1:" + std::to_string(control.address().port()) + path;
    }
    std::vector<std::string> Commands()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return commands;
    }

private:
    // Reads byte by byte so that nothing after the line is taken from the socket. Returns false
    // when the client closes, dropping an unfinished line; a timeout throws and ends Serve.
    static bool ReadLine(Poco::Net::StreamSocket& socket, std::string& line)
    {
        line.clear();
        char c;
        while (socket.receiveBytes(&c, 1) == 1) {
            if (c == '\n')
                return true;
            if (c != '\r')
                line += c;
        }
        return false;
    }
    static void Send(Poco::Net::StreamSocket& socket, const std::string& text)
    {
        socket.sendBytes(text.data(), (int)text.size());
    }
    void Serve()
    {
        try {
            // Waits in steps of 50 ms, so a server that no client ever reaches still notices stop.
            while (!stop &&
                   !control.poll(Poco::Timespan(0, 50000), Poco::Net::Socket::SELECT_READ)) {
            }
            if (stop)
                return;
            Poco::Net::StreamSocket session = control.acceptConnection();
            session.setReceiveTimeout(Poco::Timespan(10, 0));
            Send(session, "220 ready\r\n");
            // Listens before any command is read, so the port can be named at once and the system
            // queues the client's data connection until RETR accepts it.
            Poco::Net::ServerSocket data = LoopbackSocket();
            std::string line;
            while (ReadLine(session, line)) {
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    commands.push_back(line);
                }
                // Without a space find returns npos, and substr then takes the whole line, as for
                // "QUIT".
                const std::string verb = line.substr(0, line.find(' '));
                if (verb == "USER")
                    Send(session, "331 password please\r\n");
                else if (verb == "PASS")
                    Send(session, "230 logged in\r\n");
                else if (verb == "TYPE")
                    Send(session, "200 type set\r\n");
                else if (verb == "EPSV" && !pasvHost.empty())
                    Send(session, "500 no EPSV\r\n");
                else if (verb == "PASV" && !pasvHost.empty()) {
                    // PASV gives the port as two bytes, high one first: 50000 goes out as 195,80,
                    // since 195 * 256 + 80 = 50000.
                    const int port = data.address().port();
                    Send(session,
                         "227 Entering Passive Mode (" + pasvHost + "," +
                             std::to_string(port / 256) + "," + std::to_string(port % 256) +
                             ")\r\n");
                } else if (verb == "EPSV")
                    Send(session,
                         "229 Entering Extended Passive Mode (|||" +
                             std::to_string(data.address().port()) + "|)\r\n");
                else if (verb == "RETR") {
                    // The order is the protocol's: 150 announces the transfer, closing the data
                    // connection marks the end of the file, and 226 then confirms it on the
                    // control connection.
                    Send(session, "150 sending\r\n");
                    Poco::Net::StreamSocket transfer = data.acceptConnection();
                    Send(transfer, content);
                    transfer.close();
                    Send(session, "226 done\r\n");
                } else if (verb == "QUIT") {
                    Send(session, "221 bye\r\n");
                    break;
                } else
                    Send(session, "502 not implemented\r\n");
            }
        } catch (const Poco::Exception&) {
            // the client went away
        }
    }

    std::mutex mutex;
    std::vector<std::string> commands;
    std::string content;
    std::string pasvHost;
    Poco::Net::ServerSocket control;
    std::atomic<bool> stop {false};
    // Has to stay the last member: the thread starts in the initializer list and Serve uses the
    // members above, which must be built by then.
    std::thread thread;
};

}  // namespace

TEST(GURIInputStream, FtpDownloadsInBinaryMode)
{
    const std::string content = SampleText(50000);
    LocalFtpServer server(content);
    {
        HRESULT hr = E_FAIL;
        Ref<GURIInputStream> stream =
            new GURIInputStream(server.Url("/w.wrl").c_str(), nullptr, &hr);
        ASSERT_EQ(S_OK, hr) << stream->GetErrorText().c_str();
        EXPECT_FALSE(stream->IsHttp());
        EXPECT_EQ(0, stream->GetContentLength());
        EXPECT_EQ(content, ReadAll(stream, 1000));
    }
    const std::vector<std::string> commands = server.Commands();
    ASSERT_GE(commands.size(), 4u);
    EXPECT_EQ("USER anonymous", commands[0]);
    EXPECT_NE(commands.end(), std::find(commands.begin(), commands.end(), "TYPE I"));
    EXPECT_NE(commands.end(), std::find(commands.begin(), commands.end(), "RETR /w.wrl"));
}

TEST(GURIInputStream, FtpDataConnectionGoesOnlyToTheServerHost)
{
    SettingsGuard guard;
    // Bounds the wait should the client try the foreign address after all.
    Poco_timeoutSeconds = 2;
    LocalFtpServer server("content", "10,255,255,1");
    HRESULT hr = E_FAIL;
    Ref<GURIInputStream> stream = new GURIInputStream(server.Url("/w.wrl").c_str(), nullptr, &hr);
    ASSERT_EQ(S_OK, hr) << stream->GetErrorText().c_str();
    EXPECT_EQ("content", ReadAll(stream));
}

TEST(GURIInputStream, FtpServerThatNeverAnswersTimesOut)
{
    SettingsGuard guard;
    Poco_timeoutSeconds = 1;
    // The client connects but never gets the 220 greeting, so the timeout must also cover the
    // first reply.
    Poco::Net::ServerSocket silent = LoopbackSocket();
    const std::string error =
        ErrorOf("ftp://127.0.0.1:" + std::to_string(silent.address().port()) + "/x.wrl");
    EXPECT_NE(std::string::npos, error.find("Timeout")) << error;
}
