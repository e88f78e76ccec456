/*
 * Turns a page's references into full addresses by cutting strings, with no state kept between
 * calls. The base is split into origin (scheme and authority) and path; the reference's path
 * replaces or extends the base path and is folded, while its own query and fragment are carried
 * over as they are. Two smaller functions cut the local path or the fragment out of an address.
 */
#include "platform/widgets/PageAddress.h"

#include <vector>

namespace pf {

namespace {

constexpr const char* kFileScheme = "file://";

// Whether the reference starts with a scheme ("https:", "mailto:", "file:").
bool hasScheme(const std::string& reference) {
    const size_t colon = reference.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    for (size_t i = 0; i < colon; ++i) {
        const char c = reference[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // A slash is not allowed, so "img/a:b.png" counts as a path although it holds a colon.
        if (!letter && !(i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) return false;
    }
    return true;
}

// Where the path of an address ends: at its query or fragment.
size_t pathEnd(const std::string& address) {
    const size_t end = address.find_first_of("?#");
    return end == std::string::npos ? address.size() : end;
}

// Where the path starts: after "scheme://authority", or at 0 for a bare path.
size_t pathStart(const std::string& address) {
    const size_t marker = address.find("://");
    if (marker == std::string::npos) return 0;
    const size_t slash = address.find('/', marker + 3);
    return slash == std::string::npos ? address.size() : slash;
}

// "/a/./b/../c" becomes "/a/c"; ".." at the root stays at the root.
std::string foldSteps(const std::string& path) {
    std::vector<std::string> kept;
    size_t from = 0;
    // Going on at from == size picks up the empty step after a closing slash: "/a/" keeps "a" and
    // "", which join to "/a/". Empty steps further in are dropped.
    while (from <= path.size()) {
        size_t slash = path.find('/', from);
        if (slash == std::string::npos) slash = path.size();
        const std::string step = path.substr(from, slash - from);
        if (step == "..") {
            if (!kept.empty()) kept.pop_back();
        } else if (step != "." && !(step.empty() && slash < path.size())) {
            kept.push_back(step);
        }
        from = slash + 1;
    }
    std::string folded;
    for (const std::string& step : kept) folded += "/" + step;
    // A path that ended in "/", "." or ".." names a folder and keeps its closing slash.
    const bool folder = path.ends_with("/") || path.ends_with("/.") || path.ends_with("/..");
    // A last "." or ".." leaves no empty step, so the slash is added here: "/a/b/.." keeps "a" and
    // becomes "/a/".
    if (folder && (kept.empty() || !kept.back().empty())) folded += "/";
    return folded.empty() ? "/" : folded;
}

}  // namespace

std::string resolvePageAddress(const std::string& base, const std::string& reference) {
    // This return also keeps front() below from reading an empty string.
    if (reference.empty()) return base;
    if (hasScheme(reference)) return reference;
    const size_t start = pathStart(base);
    if (reference.front() == '#') return base.substr(0, base.find('#')) + reference;
    const std::string origin = base.substr(0, start);
    if (reference.front() == '/') {
        // The query is cut off before folding, so dots and slashes inside it stay untouched.
        const size_t end = pathEnd(reference);
        return origin + foldSteps(reference.substr(0, end)) + reference.substr(end);
    }
    const std::string basePath = base.substr(start, pathEnd(base) - start);
    // Without a slash rfind gives npos, and npos + 1 wraps to 0: the folder is empty and foldSteps
    // supplies the leading slash.
    const std::string folder = basePath.substr(0, basePath.rfind('/') + 1);
    const size_t end = pathEnd(reference);
    return origin + foldSteps(folder + reference.substr(0, end)) + reference.substr(end);
}

std::string localPathOf(const std::string& address) {
    const std::string scheme = kFileScheme;
    if (address.compare(0, scheme.size(), scheme) != 0) return {};
    return address.substr(scheme.size(), pathEnd(address) - scheme.size());
}

std::string fragmentOf(const std::string& address) {
    const size_t hash = address.find('#');
    return hash == std::string::npos ? std::string() : address.substr(hash + 1);
}

}  // namespace pf
