/*
 * Hashes and checks passwords with PBKDF2-HMAC-SHA256 from OpenSSL. HashPassword draws a random
 * 16-byte salt, derives a 32-byte hash at the fixed iteration count, and stores all three as
 * "$"-separated text with hex salt and hash. VerifyPassword parses that text, derives again with
 * the stored count and salt, and compares the results. Every derivation adds its iteration count
 * to a process-wide counter that PasswordHashRounds reads.
 */
#include "PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <atomic>
#include <vector>

namespace devserver {

namespace {

// Written into each stored hash; VerifyPassword reads the count back from the text, so hashes made
// with another count still verify.
constexpr int kIterations = 20000;
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;

// Atomic, so concurrent derivations add to it without losing counts.
std::atomic<std::uint64_t> g_rounds{0};

// Two lowercase digits per byte, high half first: 0xA7 gives "a7".
std::string ToHex(const unsigned char* data, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 0x0F];
    }
    return out;
}

// Accepts only lowercase digits, as ToHex writes them; odd length or any other character gives
// false.
bool FromHex(const std::string& text, std::vector<unsigned char>& out) {
    if (text.size() % 2 != 0) {
        return false;
    }
    out.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        unsigned value = 0;
        for (size_t j = 0; j < 2; ++j) {
            const char c = text[i + j];
            value <<= 4;
            if (c >= '0' && c <= '9') {
                value |= static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                value |= static_cast<unsigned>(c - 'a' + 10);
            } else {
                return false;
            }
        }
        out.push_back(static_cast<unsigned char>(value));
    }
    return true;
}

bool Derive(const std::string& password, const unsigned char* salt, size_t saltSize, int iterations,
            unsigned char* out, size_t outSize) {
    // Counted before derivation, so a failed derivation still adds its rounds.
    g_rounds += static_cast<std::uint64_t>(iterations);
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt, static_cast<int>(saltSize),
                             iterations, EVP_sha256(), static_cast<int>(outSize), out) == 1;
}

} // namespace

std::string HashPassword(const std::string& password) {
    unsigned char salt[kSaltBytes];
    RAND_bytes(salt, sizeof(salt));
    unsigned char hash[kHashBytes];
    Derive(password, salt, sizeof(salt), kIterations, hash, sizeof(hash));
    return "pbkdf2-sha256$" + std::to_string(kIterations) + "$" + ToHex(salt, sizeof(salt)) + "$" +
           ToHex(hash, sizeof(hash));
}

bool VerifyPassword(const std::string& password, const std::string& stored) {
    // a, b and c are the positions of the three "$"; npos carries through, so fewer than three
    // makes c npos and the check below refuses.
    const size_t a = stored.find('$');
    const size_t b = a == std::string::npos ? a : stored.find('$', a + 1);
    const size_t c = b == std::string::npos ? b : stored.find('$', b + 1);
    if (c == std::string::npos || stored.substr(0, a) != "pbkdf2-sha256") {
        return false;
    }
    int iterations = 0;
    try {
        iterations = std::stoi(stored.substr(a + 1, b - a - 1));
    } catch (...) {
        return false;
    }
    std::vector<unsigned char> salt;
    std::vector<unsigned char> expected;
    if (iterations <= 0 || !FromHex(stored.substr(b + 1, c - b - 1), salt) ||
        !FromHex(stored.substr(c + 1), expected) || expected.empty()) {
        return false;
    }
    std::vector<unsigned char> actual(expected.size());
    if (!Derive(password, salt.data(), salt.size(), iterations, actual.data(), actual.size())) {
        return false;
    }
    // CRYPTO_memcmp takes the same time wherever the bytes differ.
    return CRYPTO_memcmp(actual.data(), expected.data(), expected.size()) == 0;
}

std::uint64_t PasswordHashRounds() { return g_rounds; }

} // namespace devserver
