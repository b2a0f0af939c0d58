/*
 * Listens on a free loopback port and answers each accepted connection on its own thread with the
 * handler registered for the request's path. The accept thread is the one place that adds to
 * threads_; the route table is shared between the test and the serving threads under mutex_.
 * Destruction raises stopping_, which ends the accept loop and is also passed to the handlers, and
 * then waits for the threads.
 */
#include "tests/platform/TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

namespace vantrel {

TestHttpServer::TestHttpServer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname then reads back which one, for Url.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listener_, 16) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        std::perror("test http server");
        return;
    }
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

TestHttpServer::~TestHttpServer() {
    stopping_ = true;
    // The accept thread must be joined first: until it ends it may still append to threads_, which
    // the next line walks.
    if (acceptor_.joinable()) acceptor_.join();
    for (auto& t : threads_) t.join();
    if (listener_ >= 0) close(listener_);
}

void TestHttpServer::Route(const std::string& path, Handler handler) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(handler);
}

void TestHttpServer::Route(const std::string& path, std::string raw_reply) {
    Route(path, [raw_reply = std::move(raw_reply)](int socket, const std::atomic<bool>&) {
        Send(socket, raw_reply);
    });
}

std::string TestHttpServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::string TestHttpServer::Reply(int status, std::string_view body, std::string_view extra_headers) {
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + std::string(extra_headers) + "\r\n" + std::string(body);
}

bool TestHttpServer::Send(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE that would end the
        // test process. A send may take part of the bytes, so the loop drops what went out and
        // goes on.
        const ssize_t n = send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

void TestHttpServer::AcceptLoop() {
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        // The 20 ms limit bounds how long the loop can sit here before it looks at stopping_
        // again.
        if (poll(&p, 1, 20) <= 0) continue;
        const int socket = accept(listener_, nullptr, nullptr);
        if (socket < 0) continue;
        ++connections_;
        threads_.emplace_back([this, socket] { Serve(socket); });
    }
}

void TestHttpServer::Serve(int socket) {
    timeval timeout{2, 0};
    // A client that connects and sends nothing holds this thread, and so the destructor, for two
    // seconds per read at most.
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string request;
    char buffer[1024];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
        const ssize_t n = recv(socket, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, size_t(n));
    }
    // "GET /path HTTP/1.1"
    const size_t start = request.find(' ') + 1;
    const std::string path = start ? request.substr(start, request.find(' ', start) - start) : std::string();
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        // The handler is copied out so that it runs without the lock; a long-running one would
        // otherwise block Route and the other connections.
        if (auto it = routes_.find(path); it != routes_.end()) handler = it->second;
    }
    if (handler)
        handler(socket, stopping_);
    else
        Send(socket, Reply(404, "no such path"));
    shutdown(socket, SHUT_WR);
    close(socket);
}

}  // namespace vantrel
