/*
 * Fetches a body from a local file or over HTTP and streams it to the caller's sink, so it is
 * never held in memory as a whole. `forLocation` picks the transport by the location's prefix, and
 * both kinds count bytes before handing a piece on, so the sink never gets more than the limit.
 * `assetLocation` and `locationIn` build the locations; they percent-encode, and the file
 * transport decodes again before it opens the path.
 */
#include "platform/services/ContentTransport.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <mutex>

namespace pf {

namespace {

constexpr const char* kFileScheme = "file://";
constexpr size_t kChunkBytes = 64 * 1024;

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes in a single pass: "%20" becomes a space (2 * 16 + 0 = 32), and "%2541" becomes "%41",
// not "A". A "%" without two hex digits after it stays as it is.
std::string percentDecoded(const std::string& text) {
    std::string plain;
    plain.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const int high = text[i] == '%' && i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(text[i + 2]) : -1;
        if (low >= 0) {
            plain.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            plain.push_back(text[i]);
        }
    }
    return plain;
}

// ---- a folder on disk ----

class FileTransport : public ContentTransport {
public:
    explicit FileTransport(const std::atomic<bool>& cancelled) : cancelled_(cancelled) {}

    bool fetch(const std::string& location, std::uint64_t maxBytes, const Sink& sink, std::string& error) override {
        const std::string path = percentDecoded(location.substr(std::char_traits<char>::length(kFileScheme)));
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) {
            error = "cannot open " + path;
            return false;
        }
        // Closes the file on every way out, a failing sink included.
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, std::fclose);
        char buffer[kChunkBytes];
        std::uint64_t total = 0;
        size_t count = 0;
        while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
            if (cancelled_) return fail(error, "cancelled");
            total += count;
            // A body of exactly `maxBytes` still passes.
            if (total > maxBytes) return fail(error, "body longer than " + std::to_string(maxBytes) + " bytes");
            if (!sink(buffer, count)) return fail(error, "the body could not be stored");
        }
        // `fread` returns 0 both at the end and on an error; only this test keeps a broken read
        // from passing as a complete body.
        if (std::ferror(file)) return fail(error, "read error");
        return true;
    }

private:
    static bool fail(std::string& error, const std::string& reason) {
        error = reason;
        return false;
    }

    // Held by reference, so the flag must outlive the transport.
    const std::atomic<bool>& cancelled_;
};

// ---- HTTP through libcurl ----

void initialiseCurlOnce() {
    // libcurl's global setup has to come before its handles are made, and threads may build
    // transports at the same moment; `call_once` makes the others wait.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One transfer at a time on a multi handle, so that the loop can look at the cancel flag and the
// stall clock between short waits.
class HttpTransport : public ContentTransport {
public:
    HttpTransport(const TransferTimeouts& timeouts, const std::atomic<bool>& cancelled)
        : timeouts_(timeouts), cancelled_(cancelled) {
        initialiseCurlOnce();
        multi_ = curl_multi_init();
        easy_ = curl_easy_init();
    }
    ~HttpTransport() override {
        curl_easy_cleanup(easy_);
        curl_multi_cleanup(multi_);
    }

    // `error` must be empty on entry, since any text in it after `run` counts as a failure. Both
    // handles are kept between fetches, which lets libcurl reuse an open connection to the same
    // server.
    bool fetch(const std::string& location, std::uint64_t maxBytes, const Sink& sink, std::string& error) override {
        Transfer transfer{&sink, maxBytes};
        configure(location, transfer);
        curl_multi_add_handle(multi_, easy_);
        const CURLcode result = run(transfer, error);
        // Must come before `transfer` goes out of scope, as the handle's callbacks hold its
        // address, and before the handle can be added again.
        curl_multi_remove_handle(multi_, easy_);
        if (!error.empty()) return false;
        // The flags are looked at before `result`: a callback that refuses data makes libcurl
        // report a plain write error, which would hide the real reason.
        if (transfer.overLimit) error = "body longer than " + std::to_string(maxBytes) + " bytes";
        else if (transfer.sinkFailed) error = "the body could not be stored";
        else if (result != CURLE_OK) error = curl_easy_strerror(result);
        if (!error.empty()) return false;
        long status = 0;
        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
        // Known to the caller only after the body has gone through, so the sink may have received
        // a server's error page; what it stored counts only when `fetch` returns true.
        if (status != 200) {
            error = "HTTP status " + std::to_string(status);
            return false;
        }
        return true;
    }

private:
    using Clock = std::chrono::steady_clock;

    struct Transfer {
        const Sink* sink;
        std::uint64_t maxBytes;
        std::uint64_t received = 0;
        Clock::time_point lastByte = Clock::now();
        bool overLimit = false;
        bool sinkFailed = false;
    };

    // libcurl passes 1 as the second argument, so `size` is the byte count. Returning anything but
    // that count makes it abort the transfer.
    static size_t onBody(char* data, size_t, size_t size, void* user) {
        auto& transfer = *static_cast<Transfer*>(user);
        transfer.lastByte = Clock::now();
        transfer.received += size;
        if (transfer.received > transfer.maxBytes) {
            transfer.overLimit = true;
            return 0;
        }
        if (!(*transfer.sink)(data, size)) {
            transfer.sinkFailed = true;
            return 0;
        }
        return size;
    }

    // Header lines reset the stall clock as well but do not count towards `maxBytes`.
    static size_t onHeader(char*, size_t, size_t size, void* user) {
        static_cast<Transfer*>(user)->lastByte = Clock::now();
        return size;
    }

    void configure(const std::string& location, Transfer& transfer) {
        // Clears the options of the previous fetch but keeps live connections. Whatever a transfer
        // needs must therefore be set again below.
        curl_easy_reset(easy_);
        curl_easy_setopt(easy_, CURLOPT_URL, location.c_str());
        curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
        // A redirect thus ends as its own status, such as 302, and fails the test for 200.
        curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy_, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
        // Keeps libcurl from using signals for its timeouts, which would not work well in a
        // program with several threads.
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts_.connectSeconds * 1000));
        // Lets libcurl give up early when the server announces a longer body. `onBody` still
        // counts, for bodies that come without a length.
        curl_easy_setopt(easy_, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.maxBytes));
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &HttpTransport::onBody);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &HttpTransport::onHeader);
        curl_easy_setopt(easy_, CURLOPT_HEADERDATA, &transfer);
    }

    // Drives the transfer to its end; `error` is set when it was cancelled or stalled.
    CURLcode run(Transfer& transfer, std::string& error) {
        const auto stall = std::chrono::duration<double>(timeouts_.stallSeconds);
        while (true) {
            int running = 0;
            curl_multi_perform(multi_, &running);
            int queued = 0;
            // Looked at before the cancel flag and the stall clock, so a transfer that has just
            // finished keeps its result. The code is copied out here because the message is lost
            // once the handle is removed.
            if (CURLMsg* message = curl_multi_info_read(multi_, &queued); message && message->msg == CURLMSG_DONE)
                return message->data.result;
            if (cancelled_) {
                error = "cancelled";
                return CURLE_ABORTED_BY_CALLBACK;
            }
            // Counted from the start of the transfer, so a server that accepts and says nothing stalls too.
            if (Clock::now() - transfer.lastByte > stall) {
                error = "stalled";
                return CURLE_OPERATION_TIMEDOUT;
            }
            // Returns early when the socket has something to do; otherwise it waits the full time,
            // so the loop does not spin and a cancellation is noticed soon.
            curl_multi_poll(multi_, nullptr, 0, kPollMilliseconds, nullptr);
        }
    }

    static constexpr int kPollMilliseconds = 10;

    TransferTimeouts timeouts_;
    const std::atomic<bool>& cancelled_;
    CURLM* multi_ = nullptr;
    CURL* easy_ = nullptr;
};

// "/" is in the set so that an asset path keeps its segments.
bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
}

}  // namespace

// `timeouts` matter for HTTP only. The transport keeps a reference to `cancelled`, not a copy.
std::unique_ptr<ContentTransport> ContentTransport::forLocation(const std::string& location, const TransferTimeouts& timeouts,
                                                               const std::atomic<bool>& cancelled, std::string& error) {
    if (startsWith(location, kFileScheme)) return std::make_unique<FileTransport>(cancelled);
    if (startsWith(location, "http://") || startsWith(location, "https://"))
        return std::make_unique<HttpTransport>(timeouts, cancelled);
    error = "unsupported location " + location;
    return nullptr;
}

std::string assetLocation(const std::string& base, const std::string& assetPath) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string location = base;
    if (location.empty() || location.back() != '/') location.push_back('/');
    // Taken as unsigned, so that bytes from 0x80 up give a valid index after the shift. A space
    // (0x20) becomes "%20", and a two-byte letter becomes two escapes.
    for (const unsigned char c : assetPath) {
        if (isUnreserved(c)) {
            location.push_back(static_cast<char>(c));
        } else {
            location.push_back('%');
            location.push_back(kHex[c >> 4]);
            location.push_back(kHex[c & 0xf]);
        }
    }
    return location;
}

std::string locationIn(const std::string& folder, const std::string& location) {
    const size_t scheme = location.find("://");
    const bool hasScheme = scheme != std::string::npos && scheme > 0 &&
                           std::all_of(location.begin(), location.begin() + std::ptrdiff_t(scheme),
                                       [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; });
    if (hasScheme) return location;
    std::string path = folder;
    if (path.empty() || path.back() != '/') path.push_back('/');
    return assetLocation(kFileScheme, path + location);
}

}  // namespace pf
