// Downloads from a loopback server that drips its body: the deadline and the minimum rate end
// them with their own messages, and nothing is left in the cache. The download clock is driven
// by the server: each time the client has looked at the clock, the server moves it on by one
// step and sends one byte, so no test waits for real time to pass and the rate the client sees
// is the server's.

#include "LoaderTestUtil.h"
#include "StreamTestUtil.h"
#include "base/Ref.h"
#include "resources/GFile.h"
#include "resources/GURIInputStream.h"

#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/StreamSocket.h>

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

namespace {

std::atomic<double> fakeNow {0};
std::atomic<int> clockReads {0};

double FakeClock()
{
    ++clockReads;
    return fakeNow.load();
}

// The download limits and clock of one test; the previous ones come back when it ends.
struct LimitsGuard {
    LimitsGuard(int deadline, int64_t minRate, int window)
    {
        Poco_downloadDeadlineSeconds = deadline;
        Poco_downloadMinRate = minRate;
        Poco_downloadRateWindowSeconds = window;
        Poco_downloadClock = FakeClock;
        fakeNow = 1000;
    }
    ~LimitsGuard()
    {
        Poco_downloadDeadlineSeconds = deadline;
        Poco_downloadMinRate = minRate;
        Poco_downloadRateWindowSeconds = window;
        Poco_downloadClock = clock;
    }
    int deadline = Poco_downloadDeadlineSeconds;
    int64_t minRate = Poco_downloadMinRate;
    int window = Poco_downloadRateWindowSeconds;
    double (*clock)() = Poco_downloadClock;
};

// Answers one GET on 127.0.0.1 with a 200 announcing `announced` bytes, then sends `bytes` of
// them one at a time, each once the client has read the clock since the last, moving the clock
// on by `step` seconds before it; then holds the connection open until the client leaves.
class DripServer {
public:
    DripServer(int bytes, double step, int announced)
        : socket(Poco::Net::SocketAddress("127.0.0.1", 0)), bytes(bytes), step(step),
          announced(announced)
    {
        thread = std::thread([this] { Serve(); });
    }
    ~DripServer()
    {
        done = true;
        thread.join();
    }
    std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(socket.address().port()) + path;
    }

private:
    // Waits for readable data while the test runs; false once it has ended.
    bool Await(Poco::Net::Socket& s)
    {
        while (!done)
            if (s.poll(Poco::Timespan(0, 50000), Poco::Net::Socket::SELECT_READ))
                return true;
        return false;
    }

    void Serve()
    {
        try {
            if (!Await(socket))
                return;
            Poco::Net::StreamSocket peer = socket.acceptConnection();
            std::string request;
            char piece[512];
            while (request.find("\r\n\r\n") == std::string::npos) {
                if (!Await(peer))
                    return;
                const int n = peer.receiveBytes(piece, sizeof piece);
                if (n <= 0)
                    return;
                request.append(piece, size_t(n));
            }
            const std::string head =
                "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(announced) +
                "\r\nConnection: close\r\n\r\n";
            // Taken before the head goes out: the client may look at the clock at once.
            int seen = clockReads;
            Send(peer, head.data(), head.size());
            for (int i = 0; i < bytes && !done; ++i) {
                while (clockReads == seen && !done)
                    std::this_thread::yield();
                seen = clockReads;
                fakeNow = fakeNow + step;
                if (!Send(peer, "x", 1))
                    return;
            }
            while (Await(peer) && peer.receiveBytes(piece, sizeof piece) > 0) {
            }
        } catch (const Poco::Exception&) {
            // the client went away
        }
    }

    static bool Send(Poco::Net::StreamSocket& peer, const char* data, size_t size)
    {
        return ::send(peer.impl()->sockfd(), data, size, MSG_NOSIGNAL) == ssize_t(size);
    }

    Poco::Net::ServerSocket socket;
    int bytes;
    double step;
    int announced;
    std::atomic<bool> done {false};
    std::thread thread;
};

// Reads the stream to its end or its first failure; answers the failure's text ("" for none).
std::string FailureOf(const std::string& url, std::string* body = nullptr)
{
    HRESULT hr = E_FAIL;
    Ref<GURIInputStream> stream = new GURIInputStream(url.c_str(), nullptr, &hr);
    if (FAILED(hr))
        return stream->GetErrorText().c_str();
    char piece[4096];
    for (;;) {
        ULONG got = 0;
        const HRESULT read = stream->Read(piece, sizeof piece, &got);
        if (body)
            body->append(piece, got);
        if (FAILED(read))
            return stream->GetErrorText().c_str();
        if (got == 0)
            return "";
    }
}

}  // namespace

TEST(SlowDownload, LimitsEndADrippingServer)
{
    struct Case {
        const char* what;
        int deadline;
        int64_t minRate;
        double step;  // seconds per byte
        const char* failure;
    };
    const Case cases[] = {
        // One byte a second against a minimum of 100 bytes a second over 10 s.
        {"too slow", 0, 100, 1.0, "download too slow"},
        // Fast enough for the rate, but the whole transfer outlasts the deadline.
        {"deadline", 60, 1, 0.5, "timed out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LimitsGuard limits(c.deadline, c.minRate, 10);
        DripServer server(1000, c.step, 100000);
        const std::string failure = FailureOf(server.Url("/w.wrl"));
        EXPECT_NE(std::string::npos, failure.find(c.failure)) << failure;
        EXPECT_EQ(0u, failure.find("Error reading url: '")) << failure;
    }
}

TEST(SlowDownload, SlowButSteadyServerWithinTheLimitsCompletes)
{
    // 200 bytes at 20 bytes a second: 10 s, under a 60 s deadline and above 10 bytes a second.
    LimitsGuard limits(60, 10, 5);
    DripServer server(200, 0.05, 200);
    std::string body;
    EXPECT_EQ("", FailureOf(server.Url("/w.wrl"), &body));
    EXPECT_EQ(std::string(200, 'x'), body);
}

TEST(SlowDownload, FailedDownloadLeavesNothingInTheCache)
{
    RecordingReporter reporter;
    CacheFolderGuard cache;
    LimitsGuard limits(0, 100, 10);
    DripServer server(1000, 1.0, 100000);
    GFile file;
    file.Set(server.Url("/slow.wrl").c_str());
    EXPECT_EQ(-1, file.Process());
    EXPECT_EQ(kFileFailed, file.state);
    ASSERT_EQ(1u, reporter.errors.size());
    EXPECT_NE(std::string::npos, reporter.errors[0].find("download too slow"))
        << reporter.errors[0];
    EXPECT_TRUE(cache.Entries().empty());
}
