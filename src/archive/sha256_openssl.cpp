/*
 * Hashes through one OpenSSL digest context; Ok carries a failure forward, so later add() calls
 * skip the hashing and hex() returns an empty text.
 */
#include "sha256.h"

// OpenSSL
#include <openssl/evp.h>

// Std
#include <array>

namespace ortin {

struct Sha256::State {
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> Context{EVP_MD_CTX_new(), EVP_MD_CTX_free};
    bool Ok = false;
};

Sha256::Sha256() : state_(std::make_unique<State>())
{
    state_->Ok = state_->Context != nullptr && EVP_DigestInit_ex(state_->Context.get(), EVP_sha256(), nullptr) == 1;
}

// Defaulted here because unique_ptr can delete State only where the type is complete.
Sha256::~Sha256() = default;

void Sha256::add(std::span<const std::uint8_t> bytes)
{
    state_->Ok = state_->Ok && EVP_DigestUpdate(state_->Context.get(), bytes.data(), bytes.size()) == 1;
}

std::string Sha256::hex()
{
    std::array<std::uint8_t, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (!state_->Ok || EVP_DigestFinal_ex(state_->Context.get(), digest.data(), &length) != 1)
        return {};
    // A finalised context takes no more data, so a later add() is ignored and a second hex()
    // returns empty.
    state_->Ok = false;
    return HexOf(std::span<const std::uint8_t>(digest.data(), length));
}

}  // namespace ortin
