// Signed files: a file's own bytes, then a detached DER CMS SignedData over them, then a
// 16-byte trailer (signature length, 64-bit little-endian, and the magic text "ZoltaSig").
// Verifying, comparing signers and signing (for tools/sign). Used by the updater and tools.
#pragma once
#include <string>

namespace platform {

enum class SignatureStatus {
  Valid,         // signature checks against the bytes and chains to the trust store
  NotSigned,     // no trailer, or a trailer that does not fit the file
  BadSignature,  // malformed signature (or bytes behind it), or it does not match the bytes
  Untrusted,     // the signature matches, but its signer does not chain to the trust store
  Unreadable,    // the file cannot be read, or is over 2 GiB
};

struct SignatureCheck {
  SignatureStatus status = SignatureStatus::Unreadable;
  std::string signerDer;  // DER of the signer's certificate when Valid
  std::string error;      // why, when not Valid
  bool Valid() const { return status == SignatureStatus::Valid; }
};

// Verifies the appended signature of path against the default trust store
// (X509_STORE_set_default_paths: SSL_CERT_FILE and SSL_CERT_DIR apply), any purpose.
SignatureCheck VerifySignedFile(const std::string& path);

// True when both files verify and carry the same signer certificate.
bool SignedBySameSigner(const std::string& path, const std::string& referencePath,
                        std::string* error = nullptr);

// Signs path in place with the PEM key and certificate (further certificates in the
// certificate file travel along as the chain). A signature already there is replaced.
// Throws std::runtime_error on failure; the file is left as it was then.
void SignFile(const std::string& keyPemPath, const std::string& certPemPath,
              const std::string& path);

}  // namespace platform
