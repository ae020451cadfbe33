// SHA-256 from the system's cryptography (OpenSSL on Linux, CNG on Windows): the
// published digests, whole and fed in pieces.

#include "sha256.h"

#include "archive_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

namespace ortin {
namespace {

struct DigestCase {
    const char* name;
    std::string text;
    // Must be at least 1, even for the empty text, because the feeding loop advances by it.
    std::size_t piece;  // bytes fed at a time
    const char* digest;
};

class Sha256Digest : public ::testing::TestWithParam<DigestCase> {};

TEST_P(Sha256Digest, IsThePublishedOne)
{
    const DigestCase& c = GetParam();
    Sha256 hash;
    const std::vector<std::uint8_t> bytes(c.text.begin(), c.text.end());
    // The last piece is cut to what remains: a million bytes in pieces of 65536 make 15 full ones
    // and one of 16960. For the empty text the loop doesn't run, so hex() is asked with nothing
    // added.
    for (std::size_t at = 0; at < bytes.size(); at += c.piece)
        hash.add(std::span<const std::uint8_t>(bytes).subspan(at, std::min(c.piece, bytes.size() - at)));
    EXPECT_EQ(hash.hex(), c.digest);
}

// The 56-byte text fills a second block, because the padding byte and the 8-byte length no longer
// fit into the first 64 bytes.
INSTANTIATE_TEST_SUITE_P(
    Texts, Sha256Digest,
    ::testing::Values(
        DigestCase{"empty", "", 1, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        DigestCase{"abc", "abc", 3, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        DigestCase{"two_blocks_by_bytes", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 1,
                   "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        DigestCase{"million_a_in_pieces", std::string(1000000, 'a'), 65536,
                   "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"}),
    test::CaseName);

}  // namespace
}  // namespace ortin
