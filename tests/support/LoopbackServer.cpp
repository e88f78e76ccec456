/*
 * Serves the files of one folder over HTTP on the local machine, and can spoil chosen answers on
 * purpose so that download code meets failures. A single background thread takes one connection at
 * a time, reads one request, answers it and closes. The test's thread and the server's share the
 * request counts and the faults under one mutex, and the stop flag is atomic. Besides that flag, a
 * limit on requests and one on time end the thread, so a hanging test cannot keep it serving
 * forever.
 */
#include "tests/support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testenv {

namespace {

constexpr size_t kMaxRequestBytes = 16 * 1024;
// The longest single wait in the accept and stall loops, and so roughly how late they notice the
// stop flag.
constexpr int kPollMilliseconds = 20;
constexpr int kStallMilliseconds = 10000;

// Binding to port 0 lets the system choose a free port, which getsockname then reads back, so
// servers running side by side do not collide. The caller owns the returned descriptor.
int boundSocket(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("loopback server: no socket");
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Only programs on this machine can connect.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("loopback server: cannot bind");
    }
    port = ntohs(address.sin_port);
    return fd;
}

bool sendAll(int connection, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // One send may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a client
        // that has gone away an error result instead of a SIGPIPE, which would end the test
        // process.
        const ssize_t count = ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0) return false;
        sent += static_cast<size_t>(count);
    }
    return true;
}

// The request's path without its leading "/" and percent escapes; empty when it is not a GET.
std::string requestedPath(const std::string& request) {
    // Only the first line counts: "GET /a%20b.txt HTTP/1.1" gives "a b.txt". A plain "/" gives an
    // empty path, just like a request that is not a GET, and a query stays part of the path.
    std::istringstream line(request.substr(0, request.find("\r\n")));
    std::string method, target;
    line >> method >> target;
    if (method != "GET" || target.empty() || target[0] != '/') return {};
    std::string path;
    for (size_t i = 1; i < target.size(); ++i) {
        if (target[i] == '%' && i + 2 < target.size()) {
            path.push_back(static_cast<char>(std::stoi(target.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            path.push_back(target[i]);
        }
    }
    return path;
}

// Each extra header line must bring its own line end, because the blank line that closes the
// header follows directly.
std::string header(int status, const char* reason, size_t length, const std::string& extra = "") {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: " + std::to_string(length) +
           "\r\nConnection: close\r\n" + extra + "\r\n";
}

// Waits until the client closes the connection or the server stops.
void holdUntilClosed(int connection, const std::atomic<bool>& stopping) {
    // At most 10000 / 20 = 500 rounds. Bytes the client still sends are read and dropped; a result
    // of 0 or less from recv means it has gone.
    for (int waited = 0; waited < kStallMilliseconds && !stopping; waited += kPollMilliseconds) {
        pollfd entry{connection, POLLIN, 0};
        if (::poll(&entry, 1, kPollMilliseconds) > 0) {
            char byte;
            if (::recv(connection, &byte, 1, 0) <= 0) return;
        }
    }
}

}  // namespace

// The folder must end with "/", since request paths are appended to it without one. The thread
// starts last, once the socket listens and the port is known.
LoopbackServer::LoopbackServer(std::string folder) : folder_(std::move(folder)) {
    listener_ = boundSocket(port_);
    if (::listen(listener_, 16) != 0) throw std::runtime_error("loopback server: cannot listen");
    thread_ = std::thread([this] { serve(); });
}

// The thread is joined before the listener is closed, because it still polls that descriptor until
// it returns.
LoopbackServer::~LoopbackServer() {
    stopping_ = true;
    thread_.join();
    ::close(listener_);
}

std::string LoopbackServer::url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

// The path is the decoded one without its leading "/". A new fault replaces the old one for that
// path; a negative count never runs out.
void LoopbackServer::setFault(const std::string& path, Fault fault, int times) {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_[path] = {fault, times};
}

void LoopbackServer::clearFaults() {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.clear();
}

int LoopbackServer::requests(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = requests_.find(path);
    return found == requests_.end() ? 0 : found->second;
}

int LoopbackServer::totalRequests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return total_;
}

std::string LoopbackServer::refusingUrl() {
    // The socket is bound but never listens and is closed at once, which leaves a port number that
    // nobody serves.
    int port = 0;
    ::close(boundSocket(port));
    return "http://127.0.0.1:" + std::to_string(port) + "/";
}

// Counts the request and uses up one turn of the fault under the same lock. A fault set for 2
// times hits two requests, and the third gets None.
LoopbackServer::Fault LoopbackServer::takeFault(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++requests_[path];
    ++total_;
    const auto found = faults_.find(path);
    if (found == faults_.end() || found->second.times == 0) return Fault::None;
    if (found->second.times > 0) --found->second.times;
    return found->second.fault;
}

void LoopbackServer::serve() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kMaxSeconds);
    // Requests are counted in answer, so a connection that closes without sending one does not use
    // up the limit.
    while (!stopping_ && totalRequests() < kMaxRequests && std::chrono::steady_clock::now() < deadline) {
        pollfd entry{listener_, POLLIN, 0};
        if (::poll(&entry, 1, kPollMilliseconds) <= 0) continue;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        answer(connection);
        ::close(connection);
    }
}

void LoopbackServer::answer(int connection) {
    std::string request;
    char buffer[4096];
    // A request may arrive in pieces, so reading goes on until the blank line that ends its
    // header. A client silent for two seconds is dropped unanswered and uncounted.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < kMaxRequestBytes) {
        pollfd entry{connection, POLLIN, 0};
        if (::poll(&entry, 1, 2000) <= 0) return;
        const ssize_t count = ::recv(connection, buffer, sizeof buffer, 0);
        if (count <= 0) return;
        request.append(buffer, static_cast<size_t>(count));
    }
    const std::string path = requestedPath(request);
    const Fault fault = takeFault(path);
    const bool found = !path.empty() && path.find("..") == std::string::npos &&
                       std::filesystem::is_regular_file(folder_ + path);
    std::ifstream file(folder_ + path, std::ios::binary);
    std::string body((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A missing file gives 404 whatever fault is set, though that fault has already lost a turn.
    switch (found ? fault : Fault::NotFound) {
        case Fault::NotFound:
            sendAll(connection, header(404, "Not Found", 0));
            return;
        case Fault::ServerError:
            sendAll(connection, header(500, "Internal Server Error", 0));
            return;
        case Fault::Redirect:
            // Points back to the same path, so a client that follows it asks again: set once, the
            // second request gets the file; set without end, it goes round until the client gives
            // up.
            sendAll(connection, header(302, "Found", 0, "Location: /" + path + "\r\n"));
            return;
        case Fault::Reset: {
            // Lingering for zero seconds makes the close in serve drop the connection with a reset
            // instead of an orderly end.
            const linger abort{1, 0};
            ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            return;
        }
        case Fault::Truncate:
            // The header promises the full length but half follows: of 10 bytes the client gets 5
            // and then the end.
            sendAll(connection, header(200, "OK", body.size()) + body.substr(0, body.size() / 2));
            return;
        case Fault::WrongBytes:
            // XOR with a nonzero value changes every byte but not the length, so only a check of
            // the content notices.
            for (char& byte : body) byte = static_cast<char>(byte ^ 0x5a);
            sendAll(connection, header(200, "OK", body.size()) + body);
            return;
        case Fault::Stall:
            // Sends at most four bytes and then goes quiet; no other client is answered while this
            // one is held.
            sendAll(connection, header(200, "OK", body.size()) + body.substr(0, std::min<size_t>(body.size(), 4)));
            holdUntilClosed(connection, stopping_);
            return;
        case Fault::None:
            sendAll(connection, header(200, "OK", body.size()) + body);
            return;
    }
}

}  // namespace testenv
