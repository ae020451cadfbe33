#include "sha256.h"

// Windows
#include <windows.h>
#include <bcrypt.h>

// Std
#include <array>
#include <algorithm>
#include <limits>

namespace ortin {

namespace {

bool succeeded(NTSTATUS status) { return status >= 0; }

constexpr ULONG kDigestBytes = 32;

}  // namespace

struct Sha256::State {
    BCRYPT_ALG_HANDLE Algorithm = nullptr;
    BCRYPT_HASH_HANDLE Hash = nullptr;
    bool Ok = false;
};

Sha256::Sha256() : state_(std::make_unique<State>())
{
    // A hash object kept by CNG itself (no buffer of ours), SHA-256 from the default provider.
    state_->Ok = succeeded(BCryptOpenAlgorithmProvider(&state_->Algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0))
        && succeeded(BCryptCreateHash(state_->Algorithm, &state_->Hash, nullptr, 0, nullptr, 0, 0));
}

Sha256::~Sha256()
{
    if (state_->Hash != nullptr)
        BCryptDestroyHash(state_->Hash);
    if (state_->Algorithm != nullptr)
        BCryptCloseAlgorithmProvider(state_->Algorithm, 0);
}

void Sha256::add(std::span<const std::uint8_t> bytes)
{
    // BCryptHashData takes a ULONG count: a larger span goes in pieces.
    constexpr std::size_t kMostAtOnce = std::numeric_limits<ULONG>::max();
    while (state_->Ok && !bytes.empty()) {
        const std::size_t piece = std::min(bytes.size(), kMostAtOnce);
        state_->Ok = succeeded(BCryptHashData(state_->Hash, const_cast<PUCHAR>(bytes.data()),  // the data is not written
                                              static_cast<ULONG>(piece), 0));
        bytes = bytes.subspan(piece);
    }
}

std::string Sha256::hex()
{
    std::array<std::uint8_t, kDigestBytes> digest{};
    if (!state_->Ok || !succeeded(BCryptFinishHash(state_->Hash, digest.data(), kDigestBytes, 0)))
        return {};
    state_->Ok = false;
    return HexOf(digest);
}

}  // namespace ortin
