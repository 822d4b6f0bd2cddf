/*
 * Makes sure a folder holds a local certificate authority certificate, a server certificate and
 * the server's private key as PEM files, and creates all three when any one is missing. Two P-256
 * keys are generated. NewCertificate signs the CA certificate with its own key, then builds the
 * server certificate and signs it with the CA key. WritePem writes each file to a ".part" file and
 * renames it into place. The CA key lives only in memory and is freed on return.
 */
#include "Certificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sys/stat.h>

namespace devserver {

namespace {

// Deleters that let the unique_ptr aliases below free OpenSSL keys and certificates on every
// return path.
struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509* c) const { X509_free(c); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;

// Returns an empty pointer when generation fails; EnsureCertificates checks for that before using
// either key.
KeyPtr NewKey() { return KeyPtr(EVP_EC_gen("P-256")); }

// The context names both issuer and subject, so "hash" can be computed from the certificate's
// public key and "keyid:always" from the issuer's key. The built extension is freed whether or not
// adding it worked.
bool AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) {
        return false;
    }
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// With a null issuerCert the certificate is a self-signed CA signed by key. Otherwise it is a
// server certificate signed by issuerKey. A null result means an extension or the signature
// failed.
CertPtr NewCertificate(EVP_PKEY* key, const char* commonName, X509* issuerCert, EVP_PKEY* issuerKey) {
    CertPtr cert(X509_new());
    // Version 2 is X.509 v3, which extensions require.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof(serial));
    // Clearing the top bit keeps the random 128-bit serial a positive ASN.1 INTEGER.
    serial[0] &= 0x7F;
    BIGNUM* bn = BN_bin2bn(serial, sizeof(serial), nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // Validity runs from one day in the past to 3650 days ahead.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -24L * 3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3650L * 24 * 3600);
    // The public key must be set before the subject key identifier below, which is computed from
    // it.
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Numira Dev"), -1,
                               -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1,
                               -1, 0);
    X509_set_issuer_name(cert.get(), issuerCert ? X509_get_subject_name(issuerCert) : name);
    X509* issuer = issuerCert ? issuerCert : cert.get();
    bool ok = AddExtension(cert.get(), issuer, NID_subject_key_identifier, "hash");
    if (issuerCert) {
        ok = ok && AddExtension(cert.get(), issuer, NID_authority_key_identifier, "keyid:always");
        ok = ok && AddExtension(cert.get(), issuer, NID_basic_constraints, "critical,CA:FALSE");
        ok = ok && AddExtension(cert.get(), issuer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        ok = ok && AddExtension(cert.get(), issuer, NID_ext_key_usage, "serverAuth");
        ok = ok && AddExtension(cert.get(), issuer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    } else {
        // pathlen:0 lets this CA sign only end certificates, not further CAs.
        ok = ok && AddExtension(cert.get(), issuer, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
        ok = ok && AddExtension(cert.get(), issuer, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    if (!ok || X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) == 0) {
        return nullptr;
    }
    return cert;
}

// Writes cert when it is non-null, otherwise key. Key files are set to mode 0600 before any
// content is written. A failed write or close removes the ".part" file, so path only ever receives
// a complete file.
bool WritePem(const std::string& path, X509* cert, EVP_PKEY* key) {
    const std::string partial = path + ".part";
    FILE* f = std::fopen(partial.c_str(), "wb");
    if (!f) {
        return false;
    }
    if (key) {
        fchmod(fileno(f), 0600);
    }
    const bool ok = cert ? PEM_write_X509(f, cert) == 1
                         : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    const bool closed = std::fclose(f) == 0;
    if (!ok || !closed) {
        std::remove(partial.c_str());
        return false;
    }
    return std::rename(partial.c_str(), path.c_str()) == 0;
}

} // namespace

bool EnsureCertificates(const std::string& folder, CertificatePaths& paths, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Errors here are ignored; an unusable folder shows up as a failed write below.
    fs::create_directories(folder, ec);
    paths.caCert = (fs::absolute(folder) / "ca.pem").string();
    paths.serverCert = (fs::absolute(folder) / "server.pem").string();
    paths.serverKey = (fs::absolute(folder) / "server-key.pem").string();
    // A folder that lacks any one of the three files gets all three regenerated.
    if (fs::exists(paths.caCert) && fs::exists(paths.serverCert) && fs::exists(paths.serverKey)) {
        return true;
    }
    KeyPtr caKey = NewKey();
    KeyPtr serverKey = NewKey();
    if (!caKey || !serverKey) {
        if (error) {
            *error = "cannot generate keys";
        }
        return false;
    }
    CertPtr caCert = NewCertificate(caKey.get(), "Numira Dev Local CA", nullptr, nullptr);
    CertPtr serverCert = caCert ? NewCertificate(serverKey.get(), "127.0.0.1", caCert.get(), caKey.get()) : nullptr;
    if (!caCert || !serverCert) {
        if (error) {
            *error = "cannot create certificates";
        }
        return false;
    }
    // The CA's own key is not kept: nothing else is ever signed with it.
    if (!WritePem(paths.serverKey, nullptr, serverKey.get()) || !WritePem(paths.serverCert, serverCert.get(), nullptr) ||
        !WritePem(paths.caCert, caCert.get(), nullptr)) {
        if (error) {
            *error = "cannot write certificate files in " + folder;
        }
        return false;
    }
    return true;
}

} // namespace devserver
