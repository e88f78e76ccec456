// SHA-256 digests through libcrypto, fed piece by piece.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pf {

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(const void* data, size_t size);
    // The digest of everything fed so far as 64 lowercase hex digits; the hash starts over.
    std::string finishHex();

    static std::string hexOf(std::string_view bytes);

private:
    struct Context;
    Context* context_;
};

}  // namespace pf
