#pragma once
// A hand-driven HTTP server on 127.0.0.1 for tests of misbehaving servers: it accepts one
// connection, reads the request's head and hands the connection to the test's answer, which runs
// on the server's thread and may send as slowly or as wrongly as it likes. Every wait polls in
// short steps and ends when the server is destroyed, so a test never hangs on its own server.

#include <Poco/Exception.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/StreamSocket.h>

#include <sys/socket.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

class LoopbackServer {
public:
    using Answer = std::function<void(LoopbackServer& server, Poco::Net::StreamSocket& peer)>;

    explicit LoopbackServer(Answer answer)
        : socket(Poco::Net::SocketAddress("127.0.0.1", 0)), answer(std::move(answer))
    {
        thread = std::thread([this] { Serve(); });
    }
    ~LoopbackServer()
    {
        done = true;
        thread.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(socket.address().port()) + path;
    }

    // True while the test runs.
    bool Running() const { return !done; }

    // Waits for readable data on s while the test runs; false once it has ended.
    bool Await(Poco::Net::Socket& s)
    {
        while (!done)
            if (s.poll(Poco::Timespan(0, 50000), Poco::Net::Socket::SELECT_READ))
                return true;
        return false;
    }

    // Sends all of data, or answers false when the client has gone.
    static bool Send(Poco::Net::StreamSocket& peer, const std::string& data)
    {
        return ::send(peer.impl()->sockfd(), data.data(), data.size(), MSG_NOSIGNAL) ==
            ssize_t(data.size());
    }

    // Keeps the connection open, reading what comes, until the client leaves or the test ends.
    void HoldUntilTheClientLeaves(Poco::Net::StreamSocket& peer)
    {
        char piece[512];
        while (Await(peer) && peer.receiveBytes(piece, sizeof piece) > 0) {
        }
    }

private:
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
            answer(*this, peer);
        } catch (const Poco::Exception&) {
            // the client went away
        }
    }

    Poco::Net::ServerSocket socket;
    Answer answer;
    std::atomic<bool> done {false};
    std::thread thread;  // last: it starts once everything it uses is there
};
