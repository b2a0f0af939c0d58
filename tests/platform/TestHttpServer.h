#pragma once
// A tiny HTTP server on 127.0.0.1 for network tests: replies by request path, one thread per connection.
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vantrel {

class TestHttpServer {
public:
    // Writes a whole reply on the socket; long-running handlers return once `stopping` turns true.
    using Handler = std::function<void(int socket, const std::atomic<bool>& stopping)>;

    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    void Route(const std::string& path, Handler handler);
    void Route(const std::string& path, std::string raw_reply);
    std::string Url(std::string_view path) const;
    int connections() const { return connections_; }

    // A complete reply with a length and "Connection: close".
    static std::string Reply(int status, std::string_view body, std::string_view extra_headers = "");
    // False once the peer has gone away.
    static bool Send(int socket, std::string_view bytes);

private:
    void AcceptLoop();
    void Serve(int socket);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::mutex mutex_;
    std::map<std::string, Handler> routes_;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};

}  // namespace vantrel
