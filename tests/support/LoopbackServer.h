// A small HTTP/1.1 server on 127.0.0.1 for the content updater's tests: it serves the files of a
// folder, counts the requests of every path and plays faults on chosen paths.
//
// It listens on a free port, answers one connection at a time on its own thread and closes each
// connection after its answer. It stops when it is destroyed, after kMaxRequests requests or after
// kMaxSeconds, so a test that goes wrong cannot leave it running.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace testenv {

class LoopbackServer {
public:
    enum class Fault {
        None,
        NotFound,     // 404
        ServerError,  // 500
        Redirect,     // 302 to the same path; a client must not follow it
        Reset,        // the connection is reset before any answer
        Truncate,     // the full Content-Length, half the body, then the connection closes
        WrongBytes,   // the body with its bytes changed, at its length
        Stall,        // the headers and a few bytes, then nothing until the client gives up
    };

    static constexpr int kMaxRequests = 20000;
    static constexpr int kMaxSeconds = 120;

    explicit LoopbackServer(std::string folder);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // "http://127.0.0.1:PORT/".
    std::string url() const;
    // Plays `fault` on the path (without its leading "/") the next `times` requests, every
    // request when `times` is negative; then the file is served again.
    void setFault(const std::string& path, Fault fault, int times = -1);
    void clearFaults();
    int requests(const std::string& path) const;
    int totalRequests() const;

    // A URL on a port nobody listens on: connecting to it is refused.
    static std::string refusingUrl();

private:
    struct PlannedFault {
        Fault fault = Fault::None;
        int times = -1;
    };

    void serve();
    void answer(int connection);
    Fault takeFault(const std::string& path);

    std::string folder_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::map<std::string, PlannedFault> faults_;
    std::map<std::string, int> requests_;
    int total_ = 0;
    std::thread thread_;
};

}  // namespace testenv
