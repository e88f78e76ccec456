// How the content updater fetches manifests and assets: from a folder on disk ("file:///…") or
// over HTTP/1.1 ("http://…", "https://…") through libcurl.
//
// A fetch hands the body to a sink piece by piece and fails as a whole: an unknown scheme, a
// missing file, a status other than 200 (redirects are not followed), a body longer than the
// caller's limit, a connection that cannot be made within the connect timeout or that stalls
// (no byte for the stall timeout), or a cancellation. Transports are used from one thread at a
// time; the cancel flag may be set from any thread and ends a fetch within a few milliseconds.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace pf {

struct TransferTimeouts {
    double connectSeconds = 10;
    double stallSeconds = 20;
};

class ContentTransport {
public:
    // Takes a piece of the body; false ends the fetch as failed.
    using Sink = std::function<bool(const char* data, size_t size)>;

    virtual ~ContentTransport() = default;
    // False with `error` saying why; the sink may have been given part of the body then.
    virtual bool fetch(const std::string& location, std::uint64_t maxBytes, const Sink& sink, std::string& error) = 0;

    // The transport for the location's scheme; null (with `error`) for any other scheme.
    static std::unique_ptr<ContentTransport> forLocation(const std::string& location, const TransferTimeouts& timeouts,
                                                         const std::atomic<bool>& cancelled, std::string& error);
};

// `base` with the asset path appended, each of its bytes outside the URL-safe set percent-encoded
// (segments keep their "/"); a "/" is put between them when `base` lacks one.
std::string assetLocation(const std::string& base, const std::string& assetPath);

// A location with a scheme as it is; any other is a path relative to `folder` (a full path on
// disk), made into a "file://" location there.
std::string locationIn(const std::string& folder, const std::string& location);

}  // namespace pf
