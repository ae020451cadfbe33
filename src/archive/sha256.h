#pragma once
// SHA-256 fed in pieces: the check's fingerprint of an archive file. One side per
// system library: sha256_openssl.cpp (OpenSSL's libcrypto) here.

// Std
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace ortin {

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void add(std::span<const std::uint8_t> bytes);
    // The digest of everything added, in lower-case hex; empty if the library failed.
    // Ends the hash: nothing is added after it.
    std::string hex();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace ortin
