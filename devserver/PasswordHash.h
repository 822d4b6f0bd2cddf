#pragma once

#include <cstdint>
#include <string>

namespace devserver {

// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>"
std::string HashPassword(const std::string& password);
// Constant-time comparison against a stored hash.
bool VerifyPassword(const std::string& password, const std::string& stored);

// Hash rounds run by this process so far: what a login costs, for comparing
// the work of logins.
std::uint64_t PasswordHashRounds();

} // namespace devserver
