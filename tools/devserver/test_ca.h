#pragma once
// A certificate authority and a server certificate made at run time, for TLS servers on
// 127.0.0.1 that the application's client validates in the normal way (its CA-file setting
// pointed at caCert).
//
// Files in the folder: ca.pem, ca.key, server.pem (with the CA after it), server.key.
// The server certificate names 127.0.0.1, ::1 and localhost. Keys are P-256 and readable by
// the owner only. Callable from any thread (but not for the same folder at once).

#include <string>

#include "platform/core/result.h"

namespace vistel::devserver {

struct TlsFiles {
    std::string dir;
    std::string caCert;      // PEM: the CA certificate clients trust
    std::string caKey;       // PEM: the CA's private key
    std::string serverCert;  // PEM: the server certificate followed by the CA certificate
    std::string serverKey;   // PEM: the server's private key
};

// The file names inside `dir`, whether the files exist or not.
TlsFiles TlsFilesIn(const std::string& dir);

// Makes the folder and a fresh CA and server certificate in it, replacing any there.
Result<TlsFiles> MakeTlsFiles(const std::string& dir);

// Reuses the four files when all exist, else makes fresh ones (MakeTlsFiles).
Result<TlsFiles> EnsureTlsFiles(const std::string& dir);

}  // namespace vistel::devserver
