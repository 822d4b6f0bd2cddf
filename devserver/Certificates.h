#pragma once

#include <string>

namespace devserver {

struct CertificatePaths {
    std::string caCert;      // the file clients trust
    std::string serverCert;  // server certificate
    std::string serverKey;   // its private key (readable by the owner only)
};

// Makes sure a local certificate authority and a server certificate for
// 127.0.0.1 and localhost exist in the folder, generating them on first use.
bool EnsureCertificates(const std::string& folder, CertificatePaths& paths, std::string* error);

} // namespace devserver
