// Addresses of the web view's pages: links and pictures resolved against the page that names
// them, and the local file an address stands for.
#pragma once

#include <string>

namespace pf {

// `reference` (an href or src of the page) as a full address, read against the page's address
// `base`: an address with a scheme stays as it is, "#part" keeps the page, "/path" keeps the
// scheme, anything else is taken from the page's folder, with "." and ".." steps folded away
// (never above the root).
std::string resolvePageAddress(const std::string& base, const std::string& reference);

// The full path of the local file a "file://" address names, without its "?query" and
// "#fragment"; empty for any other address.
std::string localPathOf(const std::string& address);

// The "#fragment" of an address, without the "#"; empty when there is none.
std::string fragmentOf(const std::string& address);

}  // namespace pf
