// A small HTTP/1.0 server on 127.0.0.1 and a free port, serving fixed
// answers by path (query included), for the browser and download tests. It
// can play a hostile or broken server too: a false length, zeros without
// end, silence after part of the body, a body that trickles, a reset
// connection, a redirect. Every wait is bounded in time.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The few socket calls whose names or types differ on Windows.
namespace TestSockets {
#ifdef _WIN32
using Socket = SOCKET;
inline int pollOne(Socket s, short events, int ms)
{
    WSAPOLLFD p{s, events, 0};
    return ::WSAPoll(&p, 1, ms);
}
inline int receive(Socket s, char* data, std::size_t size) { return ::recv(s, data, int(size), 0); }
inline int sendSome(Socket s, const char* data, std::size_t size) { return ::send(s, data, int(size), 0); }
inline void closeSocket(Socket s) { ::closesocket(s); }
// Winsock is started once for the program; it ends with it.
inline void startSockets()
{
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
}
#else
using Socket = int;
inline int pollOne(Socket s, short events, int ms)
{
    pollfd p{s, events, 0};
    return ::poll(&p, 1, ms);
}
inline int receive(Socket s, char* data, std::size_t size) { return int(::recv(s, data, size, 0)); }
inline int sendSome(Socket s, const char* data, std::size_t size)
{
    return int(::send(s, data, size, MSG_NOSIGNAL));
}
inline void closeSocket(Socket s) { ::close(s); }
inline void startSockets() {}
#endif
}  // namespace TestSockets

class TestServer {
public:
    struct Answer {
        int status = 200;
        std::string type = "text/html";
        std::string body;
        bool announceLength = true;
        // Announced instead of the body's size when not empty.
        std::string announce = {};
        // Zero bytes sent after the body (until the client goes away).
        std::size_t zeros = 0;
        // Then silence, the connection open, for at most this long.
        int stallMs = 0;
        // The body one byte at a time, this far apart (for at most 10 s).
        int trickleMs = 0;
        // The connection reset once the body is sent, not closed.
        bool reset = false;
        // A "Location" header.
        std::string location = {};
        // Silence before the headers, the connection open, for at most this long.
        int silentMs = 0;
    };
    // What one request got.
    struct Served {
        std::string path;
        std::size_t sent = 0;
        bool clientLeft = false;  // the client closed before the answer ended
    };

    TestServer()
    {
        TestSockets::startSockets();
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
#ifndef _WIN32
        // (On Windows the option would let another program take the port.)
        int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
#endif
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 16);
#ifdef _WIN32
        int len = sizeof a;
#else
        socklen_t len = sizeof a;
#endif
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~TestServer()
    {
        stop_ = true;
        thread_.join();
        TestSockets::closeSocket(fd_);
    }

    int port() const { return port_; }
    std::string authority() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string url(const std::string& path) const { return "http://" + authority() + path; }
    void serve(const std::string& path, Answer answer)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        answers_[path] = std::move(answer);
    }
    std::vector<std::string> requests()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    std::vector<Served> served()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return served_;
    }
    // The answer to the first request whose path starts with `prefix`, once
    // it has ended (waiting up to 10 s); an empty path when there is none.
    Served servedTo(const std::string& prefix)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            for (const Served& s : served())
                if (s.path.rfind(prefix, 0) == 0)
                    return s;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < end);
        return {};
    }

private:
    void run()
    {
        while (!stop_) {
            if (TestSockets::pollOne(fd_, POLLIN, 50) <= 0)
                continue;
            const TestSockets::Socket c = ::accept(fd_, nullptr, nullptr);
#ifdef _WIN32
            if (c == INVALID_SOCKET)
                continue;
#else
            if (c < 0)
                continue;
#endif
            handle(c);
            TestSockets::closeSocket(c);
        }
    }

    void handle(TestSockets::Socket c)
    {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            if (TestSockets::pollOne(c, POLLIN, 2000) <= 0)
                return;
            const int n = TestSockets::receive(c, buffer, sizeof buffer);
            if (n <= 0)
                return;
            request.append(buffer, std::size_t(n));
        }
        std::size_t a = request.find(' ');
        std::size_t b = request.find(' ', a + 1);
        std::string path = request.substr(a + 1, b - a - 1);
        Answer answer;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(path);
            auto it = answers_.find(path);
            if (it == answers_.end())
                answer = Answer{404, "text/plain", "not here"};
            else
                answer = it->second;
        }
        std::string head = "HTTP/1.0 " + std::to_string(answer.status) + " X\r\nContent-Type: " + answer.type + "\r\n";
        if (!answer.announce.empty())
            head += "Content-Length: " + answer.announce + "\r\n";
        else if (answer.announceLength)
            head += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
        if (!answer.location.empty())
            head += "Location: " + answer.location + "\r\n";
        head += "Connection: close\r\n\r\n";
        Served record;
        record.path = path;
        // Silent, until the client gives up or the time is over; false when it gave up.
        auto silence = [&](int ms) {
            auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            while (!stop_ && std::chrono::steady_clock::now() < end) {
                if (TestSockets::pollOne(c, POLLIN, 50) > 0) {
                    const int n = TestSockets::receive(c, buffer, sizeof buffer);
                    if (n <= 0) {
                        record.clientLeft = true;
                        return false;
                    }
                }
            }
            return true;
        };
        auto sendAll = [&](const char* data, std::size_t size) {
            std::size_t done = 0;
            while (done < size && !stop_) {
                if (TestSockets::pollOne(c, POLLOUT, 2000) <= 0)
                    return false;
                const int n = TestSockets::sendSome(c, data + done, size - done);
                if (n <= 0) {
                    record.clientLeft = true;
                    return false;
                }
                done += std::size_t(n);
                record.sent += std::size_t(n);
            }
            return done == size;
        };
        bool going = (answer.silentMs <= 0 || silence(answer.silentMs)) && sendAll(head.data(), head.size());
        if (answer.trickleMs > 0) {
            auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            for (std::size_t i = 0; going && i < answer.body.size(); ++i) {
                if (std::chrono::steady_clock::now() >= end)
                    break;
                going = sendAll(&answer.body[i], 1);
                std::this_thread::sleep_for(std::chrono::milliseconds(answer.trickleMs));
            }
        } else {
            going = going && sendAll(answer.body.data(), answer.body.size());
        }
        const std::string zeros(64 * 1024, '\0');
        for (std::size_t left = answer.zeros; going && left > 0;) {
            std::size_t n = left < zeros.size() ? left : zeros.size();
            going = sendAll(zeros.data(), n);
            left -= n;
        }
        if (going && answer.stallMs > 0)
            silence(answer.stallMs);
        if (answer.reset) {
            linger l{1, 0};
            ::setsockopt(c, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&l), sizeof l);
        }
        std::lock_guard<std::mutex> lock(mutex_);
        served_.push_back(record);
    }

    TestSockets::Socket fd_{};
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, Answer> answers_;
    std::vector<std::string> requests_;
    std::vector<Served> served_;
};
