#pragma once
// SHA-256 fed in pieces, from the system's own cryptography: OpenSSL on Linux, CNG
// (BCrypt) on Windows.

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
    // The digest of everything added, lower-case hex; empty when the hashing failed.
    // Call once.
    std::string hex();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Lower-case hex of `digest`.
std::string HexOf(std::span<const std::uint8_t> digest);

}  // namespace ortin
