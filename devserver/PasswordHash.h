#pragma once

#include <string>

namespace devserver {

// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>"
std::string HashPassword(const std::string& password);
// Constant-time comparison against a stored hash.
bool VerifyPassword(const std::string& password, const std::string& stored);

} // namespace devserver
