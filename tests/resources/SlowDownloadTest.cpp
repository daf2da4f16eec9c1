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
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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
struct DownloadLimitsGuard {
    DownloadLimitsGuard(int deadline, int64_t minRate, int window)
    {
        Poco_downloadDeadlineSeconds = deadline;
        Poco_downloadMinRate = minRate;
        Poco_downloadRateWindowSeconds = window;
        Poco_downloadClock = FakeClock;
        fakeNow = 1000;
    }
    ~DownloadLimitsGuard()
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
class DripServer : public LoopbackServer {
public:
    DripServer(int bytes, double step, int announced)
        : LoopbackServer([=](LoopbackServer& server, Poco::Net::StreamSocket& peer) {
              Drip(server, peer, bytes, step, announced);
          })
    {
    }

private:
    static void Drip(LoopbackServer& server, Poco::Net::StreamSocket& peer, int bytes, double step,
                     int announced)
    {
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(announced) +
            "\r\nConnection: close\r\n\r\n";
        // Taken before the head goes out: the client may look at the clock at once.
        int seen = clockReads;
        Send(peer, head);
        for (int i = 0; i < bytes && server.Running(); ++i) {
            while (clockReads == seen && server.Running())
                std::this_thread::yield();
            seen = clockReads;
            fakeNow = fakeNow + step;
            if (!Send(peer, "x"))
                return;
        }
        server.HoldUntilTheClientLeaves(peer);
    }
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
        DownloadLimitsGuard limits(c.deadline, c.minRate, 10);
        DripServer server(1000, c.step, 100000);
        const std::string failure = FailureOf(server.Url("/w.wrl"));
        EXPECT_NE(std::string::npos, failure.find(c.failure)) << failure;
        EXPECT_EQ(0u, failure.find("Error reading url: '")) << failure;
    }
}

TEST(SlowDownload, SlowButSteadyServerWithinTheLimitsCompletes)
{
    // 200 bytes at 20 bytes a second: 10 s, under a 60 s deadline and above 10 bytes a second.
    DownloadLimitsGuard limits(60, 10, 5);
    DripServer server(200, 0.05, 200);
    std::string body;
    EXPECT_EQ("", FailureOf(server.Url("/w.wrl"), &body));
    EXPECT_EQ(std::string(200, 'x'), body);
}

TEST(SlowDownload, FailedDownloadLeavesNothingInTheCache)
{
    RecordingReporter reporter;
    CacheFolderGuard cache;
    DownloadLimitsGuard limits(0, 100, 10);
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

TEST(SlowDownload, AResponseHeadThatNeverEndsIsCutOff)
{
    struct Case {
        const char* what;
        const char* first;  // sent once after the status line
        const char* again;  // then sent over and over, paced
        int pauseMs;
        const char* failure;
    };
    const Case cases[] = {
        // One byte every 5 ms: each inside the receive timeout, the head never complete.
        {"dripped", "X-Drip: ", "x", 5, "the response headers took longer than 0.25 s"},
        // Header fields as fast as the client takes them.
        {"endless fields", "", "X-More: yes\r\n", 0, "Too many header fields"},
    };
    const double saved = Poco_responseHeadSeconds;
    Poco_responseHeadSeconds = 0.25;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackServer server([&c](LoopbackServer& s, Poco::Net::StreamSocket& peer) {
            if (!LoopbackServer::Send(peer, std::string("HTTP/1.1 200 OK\r\n") + c.first))
                return;
            for (int i = 0; i < 100000 && s.Running(); ++i) {
                if (c.pauseMs > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(c.pauseMs));
                if (!LoopbackServer::Send(peer, c.again))
                    return;
            }
        });
        const std::string failure = FailureOf(server.Url("/w.wrl"));
        EXPECT_NE(std::string::npos, failure.find(c.failure)) << failure;
        EXPECT_EQ(0u, failure.find("Error opening url: '")) << failure;
    }
    Poco_responseHeadSeconds = saved;
}
