/*
 * Generates a development certificate authority and a server certificate signed by it, and stores
 * both with their private keys as PEM files in one folder. MakeTlsFiles builds the CA first,
 * because its key and certificate are needed to sign the server certificate, and writes files only
 * once all four objects exist in memory. EnsureTlsFiles takes that route only when a file is
 * missing. Owning pointers hold the OpenSSL objects and open files, so an early return releases
 * them, and failures travel up as a Result with OpenSSL's reason where it gave one.
 */
#include "devserver/test_ca.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "platform/store/files.h"

namespace vistel::devserver {

namespace {

// One deleter type serves all three handles by overload. unique_ptr does not call it for null,
// which matters for fclose, as that must not be given a null pointer.
struct Free {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(FILE* p) const { std::fclose(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Free>;
using Cert = std::unique_ptr<X509, Free>;
using File = std::unique_ptr<FILE, Free>;

std::string OpenSslError(const std::string& what) {
    // Takes the oldest queued error, then empties the queue so that a later failure does not
    // report a stale reason.
    unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return what;
    char buf[256];
    ERR_error_string_n(code, buf, sizeof buf);
    return what + ": " + buf;
}

Result<Key> NewKey() {
    Key key(EVP_EC_gen("P-256"));
    if (!key) return Fail(OpenSslError("cannot make a key"));
    return key;
}

// Builds the extension from OpenSSL's configuration syntax. "hash" reads the subject's public key
// and "keyid" the issuer's key identifier, so both must be set before this runs. X509_add_ext
// stores a copy, hence the free here.
bool AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// A certificate for `subjectKey` named `commonName`, signed by issuerKey (self-signed when
// issuer is null).
Result<Cert> NewCert(EVP_PKEY* subjectKey, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, bool ca) {
    Cert cert(X509_new());
    if (!cert) return Fail(OpenSslError("cannot make a certificate"));
    // Versions count from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    if (RAND_bytes(serial, sizeof serial) != 1) return Fail(OpenSslError("no random serial"));
    serial[0] &= 0x7f;  // a positive serial number
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    // Writes into the certificate's own serial field, so sn is only borrowed and must not be
    // freed; the temporary bn is ours.
    ASN1_INTEGER* sn = bn ? BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get())) : nullptr;
    BN_free(bn);
    if (!sn) return Fail(OpenSslError("cannot set the serial number"));
    // Valid from an hour ago, so that a clock a little behind still accepts it.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    // Days to seconds: 825 * 24 * 3600 = 71280000 for a server, 315360000 for the CA.
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), long(ca ? 3650 : 825) * 24 * 3600);
    X509_set_pubkey(cert.get(), subjectKey);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Vistel development"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // A self-signed certificate is its own issuer, so its subject name has to be complete before
    // it is copied as the issuer name.
    X509* issuerCert = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(issuerCert));

    bool ok = AddExtension(cert.get(), issuerCert, NID_subject_key_identifier, "hash");
    if (ca) {
        // With pathlen:0 this CA can sign server certificates but no further CA below it.
        ok = ok && AddExtension(cert.get(), issuerCert, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
        ok = ok && AddExtension(cert.get(), issuerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        // "always" makes this fail if the issuer has no key identifier; the CA got one from the
        // "hash" line above.
        ok = ok && AddExtension(cert.get(), issuerCert, NID_authority_key_identifier, "keyid:always");
        ok = ok && AddExtension(cert.get(), issuerCert, NID_basic_constraints, "critical,CA:FALSE");
        ok = ok && AddExtension(cert.get(), issuerCert, NID_key_usage, "critical,digitalSignature");
        ok = ok && AddExtension(cert.get(), issuerCert, NID_ext_key_usage, "serverAuth");
        // Clients match an IP address against IP entries here, so the address in the common name
        // would not be enough.
        ok = ok && AddExtension(cert.get(), issuerCert, NID_subject_alt_name, "IP:127.0.0.1,IP:::1,DNS:localhost");
    }
    if (!ok) return Fail(OpenSslError("cannot add the certificate extensions"));
    // Signing comes last because the signature covers all the fields set above. The call returns
    // the signature's length, so success is any positive value.
    if (X509_sign(cert.get(), issuerKey, EVP_sha256()) <= 0) return Fail(OpenSslError("cannot sign the certificate"));
    return cert;
}

Result<File> OpenForWriting(const std::string& path, bool secret) {
    ::unlink(path.c_str());
    // The mask sets the mode at creation: fopen asks for 0666, which becomes 0600 for a secret and
    // 0644 otherwise. The unlink and the "x" flag ensure a new file, since an existing one would
    // keep its old mode.
    mode_t old = ::umask(secret ? 077 : 022);
    File f(std::fopen(path.c_str(), "wx"));
    ::umask(old);
    if (!f) return Fail("cannot write " + path);
    return f;
}

Result<void> WriteKey(const std::string& path, EVP_PKEY* key) {
    auto f = OpenForWriting(path, true);
    if (!f) return Fail(f.error());
    // No cipher is given, so the key is stored unencrypted and only the file mode limits who reads
    // it.
    if (PEM_write_PrivateKey(f->get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return Fail(OpenSslError("cannot write " + path));
    return Ok();
}

Result<void> WriteCerts(const std::string& path, X509* first, X509* second) {
    auto f = OpenForWriting(path, false);
    if (!f) return Fail(f.error());
    // TLS servers send the chain in file order, so the server's own certificate must precede the
    // CA's; second may be null.
    if (PEM_write_X509(f->get(), first) != 1 || (second && PEM_write_X509(f->get(), second) != 1))
        return Fail(OpenSslError("cannot write " + path));
    return Ok();
}

}  // namespace

TlsFiles TlsFilesIn(const std::string& dir) {
    return TlsFiles{dir, Files::Join(dir, "ca.pem"), Files::Join(dir, "ca.key"), Files::Join(dir, "server.pem"),
                    Files::Join(dir, "server.key")};
}

Result<TlsFiles> MakeTlsFiles(const std::string& dir) {
    if (auto made = Files::MakeDirs(dir); !made) return Fail(made.error());
    TlsFiles files = TlsFilesIn(dir);
    auto caKey = NewKey();
    if (!caKey) return Fail(caKey.error());
    auto caCert = NewCert(caKey->get(), "Vistel development CA", nullptr, caKey->get(), true);
    if (!caCert) return Fail(caCert.error());
    auto serverKey = NewKey();
    if (!serverKey) return Fail(serverKey.error());
    auto serverCert = NewCert(serverKey->get(), "127.0.0.1", caCert->get(), caKey->get(), false);
    if (!serverCert) return Fail(serverCert.error());

    if (auto r = WriteKey(files.caKey, caKey->get()); !r) return Fail(r.error());
    if (auto r = WriteKey(files.serverKey, serverKey->get()); !r) return Fail(r.error());
    if (auto r = WriteCerts(files.caCert, caCert->get(), nullptr); !r) return Fail(r.error());
    if (auto r = WriteCerts(files.serverCert, serverCert->get(), caCert->get()); !r) return Fail(r.error());
    return files;
}

Result<TlsFiles> EnsureTlsFiles(const std::string& dir) {
    TlsFiles files = TlsFilesIn(dir);
    // One missing file renews all four, because certificates and keys must belong together.
    if (Files::Exists(files.caCert) && Files::Exists(files.caKey) && Files::Exists(files.serverCert) &&
        Files::Exists(files.serverKey))
        return files;
    return MakeTlsFiles(dir);
}

}  // namespace vistel::devserver
