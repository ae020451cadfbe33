#include "sha256.h"

// Std
#include <array>

// OpenSSL
#include <openssl/evp.h>

namespace ortin {

struct Sha256::State {
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> Context{EVP_MD_CTX_new(), EVP_MD_CTX_free};
    bool Ok = false;
};

Sha256::Sha256() : state_(std::make_unique<State>())
{
    state_->Ok = state_->Context != nullptr && EVP_DigestInit_ex(state_->Context.get(), EVP_sha256(), nullptr) == 1;
}

Sha256::~Sha256() = default;

void Sha256::add(std::span<const std::uint8_t> bytes)
{
    state_->Ok = state_->Ok && EVP_DigestUpdate(state_->Context.get(), bytes.data(), bytes.size()) == 1;
}

std::string Sha256::hex()
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (!state_->Ok || EVP_DigestFinal_ex(state_->Context.get(), digest.data(), &length) != 1)
        return {};
    state_->Ok = false;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i) {
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 0x0F];
    }
    return text;
}

}  // namespace ortin
