// Cancelling every transfer at once, as the program does when it closes: a transfer waiting for
// a server that never answers, or for the rest of a body that never comes, ends at once with
// "cancelled", and a transfer begun afterwards is not touched. Every other wait is made longer
// than any test, so only the cancel can end them.

#include "base/Ref.h"
#include "resources/GURIInputStream.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>

namespace {

struct EndlessWaits {
    EndlessWaits()
    {
        Poco_timeoutSeconds = 3600;
        Poco_responseHeadSeconds = 3600;
        Poco_downloadDeadlineSeconds = 0;
        Poco_downloadMinRate = 0;
    }
    ~EndlessWaits()
    {
        Poco_timeoutSeconds = timeout;
        Poco_responseHeadSeconds = head;
        Poco_downloadDeadlineSeconds = deadline;
        Poco_downloadMinRate = rate;
    }
    int timeout = Poco_timeoutSeconds;
    double head = Poco_responseHeadSeconds;
    int deadline = Poco_downloadDeadlineSeconds;
    int64_t rate = Poco_downloadMinRate;
};

// Opens url and reads it to its end or its first failure; answers the failure's text ("" for
// none) and the body read.
std::string Download(const std::string& url, std::string& body)
{
    HRESULT hr = E_FAIL;
    Ref<GURIInputStream> stream = new GURIInputStream(url.c_str(), nullptr, &hr);
    if (FAILED(hr))
        return stream->GetErrorText().c_str();
    char piece[4096];
    for (;;) {
        ULONG got = 0;
        const HRESULT read = stream->Read(piece, sizeof piece, &got);
        body.append(piece, got);
        if (FAILED(read))
            return stream->GetErrorText().c_str();
        if (got == 0)
            return "";
    }
}

}  // namespace

TEST(DownloadCancel, EndsTransfersThatWaitForAServerThatHangs)
{
    const struct {
        const char* what;
        std::string sent;  // what the server sends before it hangs
    } cases[] = {
        {"no answer at all", ""},
        {"half a body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfifty bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EndlessWaits waits;
        std::atomic<bool> sent {false};
        LoopbackServer server([&](LoopbackServer& self, Poco::Net::StreamSocket& peer) {
            LoopbackServer::Send(peer, c.sent);
            sent = true;
            self.HoldUntilTheClientLeaves(peer);
        });
        std::string body;
        auto failure = std::async(std::launch::async,
                                  [&] { return Download(server.Url("/hangs.wrl"), body); });
        while (!sent)
            std::this_thread::yield();
        // The transfer may not have reached its wait yet: cancelling again is harmless.
        while (failure.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            GURIInputStream::CancelAll();
        const std::string text = failure.get();
        EXPECT_NE(text.find("cancelled"), std::string::npos) << text;
        EXPECT_EQ(body.find("fifty"), body.empty() ? std::string::npos : 0u) << body;
    }
}

TEST(DownloadCancel, LeavesTransfersBegunAfterwardsAlone)
{
    GURIInputStream::CancelAll();
    LoopbackServer server([](LoopbackServer&, Poco::Net::StreamSocket& peer) {
        LoopbackServer::Send(peer, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
    });
    std::string body;
    EXPECT_EQ(Download(server.Url("/w.wrl"), body), "");
    EXPECT_EQ(body, "hello");
}
