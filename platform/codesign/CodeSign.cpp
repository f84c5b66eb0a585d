/*
 * Signs a file in place by appending a detached CMS signature of its bytes, then a 16-byte
 * trailer, and checks such files against the system trust store. The trailer holds the signature
 * length as eight little-endian bytes followed by kMagic, and SplitSigned reads it back to find
 * where the signed payload ends. VerifySignedFile verifies twice, first without the signer chain
 * and then with it, to tell a damaged file from an untrusted signer. SignedBySameSigner compares
 * the DER certificates of two valid files, and SignFile replaces any earlier signature.
 */
#include "platform/codesign/CodeSign.h"

#include <fcntl.h>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <climits>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace platform {
namespace {

constexpr char kMagic[8] = {'Z', 'o', 'l', 't', 'a', 'S', 'i', 'g'};
// Eight bytes of length followed by the eight magic bytes.
constexpr size_t kTrailerSize = 16;

// Lets unique_ptr call an OpenSSL free function through a type, with no stored pointer.
template <typename T, void (*F)(T*)>
struct Deleter {
  void operator()(T* p) const { F(p); }
};
void FreeBio(BIO* b) { BIO_free(b); }
void FreeX509Stack(STACK_OF(X509) * s) { sk_X509_pop_free(s, X509_free); }
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, FreeBio>>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, Deleter<CMS_ContentInfo, CMS_ContentInfo_free>>;
using StorePtr = std::unique_ptr<X509_STORE, Deleter<X509_STORE, X509_STORE_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using X509StackPtr = std::unique_ptr<STACK_OF(X509), Deleter<STACK_OF(X509), FreeX509Stack>>;

// Empties the whole OpenSSL error queue into one string, so the next call starts clean.
std::string OpenSslError() {
  std::string text;
  unsigned long e;
  while ((e = ERR_get_error()) != 0) {
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    if (!text.empty()) text += "; ";
    text += buf;
  }
  return text.empty() ? "unknown OpenSSL error" : text;
}

// Files whose parts a memory BIO cannot hold (its length is an int) are not read.
constexpr std::streamoff kMaxFileSize = INT_MAX;

// Opened at the end so tellg gives the size before anything is read.
bool ReadWhole(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in || in.tellg() < 0 || in.tellg() > kMaxFileSize) return false;
  in.seekg(0);
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Only bad() fails; reaching end of file is the normal end.
  return !in.bad();
}

// Splits a signed file into payload length and signature; false when it carries none.
bool SplitSigned(const std::string& bytes, size_t* payloadLen, std::string* der) {
  if (bytes.size() < kTrailerSize) return false;
  const char* t = bytes.data() + bytes.size() - kTrailerSize;
  if (std::string(t + 8, 8) != std::string(kMagic, 8)) return false;
  uint64_t len = 0;
  // Little-endian: byte 0 is the lowest, matching Trailer.
  for (int i = 7; i >= 0; --i) len = (len << 8) | static_cast<unsigned char>(t[i]);
  // A zero length, or one larger than the bytes before the trailer, is not a signature. A
  // 1000-byte file with length 300 has a 684-byte payload, which may also be empty.
  if (len == 0 || len > bytes.size() - kTrailerSize) return false;
  *payloadLen = bytes.size() - kTrailerSize - size_t(len);
  der->assign(bytes, *payloadLen, size_t(len));
  return true;
}

// The inverse of SplitSigned's parsing: the length in bytes 0 to 7, then the magic.
std::string Trailer(uint64_t len) {
  std::string t(kTrailerSize, '\0');
  for (int i = 0; i < 8; ++i) t[size_t(i)] = char((len >> (8 * i)) & 0xff);
  t.replace(8, 8, kMagic, 8);
  return t;
}

// A read-only BIO over the string's own bytes, so the string must outlive it; a length over
// INT_MAX gives null.
BioPtr MemBio(const std::string& bytes, size_t len) {
  return BioPtr(len <= size_t(INT_MAX) ? BIO_new_mem_buf(bytes.data(), int(len)) : nullptr);
}

}  // namespace

SignatureCheck VerifySignedFile(const std::string& path) {
  SignatureCheck r;
  // Cleared so that error texts name only this call's failures.
  ERR_clear_error();
  std::string bytes;
  if (!ReadWhole(path, &bytes)) {
    r.error = "cannot read " + path + ", or it is over 2 GiB";
    return r;
  }
  size_t payloadLen = 0;
  std::string der;
  if (!SplitSigned(bytes, &payloadLen, &der)) {
    r.status = SignatureStatus::NotSigned;
    r.error = "no signature";
    return r;
  }
  // From here every failure not given another status is a bad signature.
  r.status = SignatureStatus::BadSignature;
  // The signature must fill its whole length: no unsigned bytes may hide behind it.
  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  CmsPtr cms(d2i_CMS_ContentInfo(nullptr, &p, long(der.size())));
  // Detached means the content is not embedded, so the payload must be supplied to verify.
  if (!cms || p != reinterpret_cast<const unsigned char*>(der.data()) + der.size() ||
      OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed ||
      CMS_is_detached(cms.get()) != 1) {
    r.error = "malformed signature";
    return r;
  }
  STACK_OF(CMS_SignerInfo)* infos = CMS_get0_SignerInfos(cms.get());
  if (!infos || sk_CMS_SignerInfo_num(infos) != 1) {
    r.error = "the signature must have exactly one signer";
    return r;
  }
  StorePtr store(X509_STORE_new());
  // The system's default certificate locations; any purpose is accepted for the signer.
  if (!store || X509_STORE_set_default_paths(store.get()) != 1 ||
      X509_STORE_set_purpose(store.get(), X509_PURPOSE_ANY) != 1) {
    r.status = SignatureStatus::Unreadable;
    r.error = "no trust store: " + OpenSslError();
    return r;
  }
  // First the bytes against the signature alone, so a broken file and an unknown signer
  // are told apart; then the whole check with the signer's chain.
  auto content = MemBio(bytes, payloadLen);
  if (!content || CMS_verify(cms.get(), nullptr, store.get(), content.get(), nullptr,
                             CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) != 1) {
    r.error = "signature does not match: " + OpenSslError();
    return r;
  }
  // A fresh BIO, because the first verification read the previous one to its end.
  content = MemBio(bytes, payloadLen);
  if (CMS_verify(cms.get(), nullptr, store.get(), content.get(), nullptr, CMS_BINARY) != 1) {
    r.status = SignatureStatus::Untrusted;
    r.error = "signer not trusted: " + OpenSslError();
    return r;
  }
  // CMS_get0_signers gives borrowed certificates in a new stack: free the stack only.
  STACK_OF(X509)* signers = CMS_get0_signers(cms.get());
  // Exactly one signer certificate is required; anything else gives no certificate.
  X509* signer = signers && sk_X509_num(signers) == 1 ? sk_X509_value(signers, 0) : nullptr;
  unsigned char* out = nullptr;
  int n = signer ? i2d_X509(signer, &out) : 0;
  sk_X509_free(signers);
  if (n <= 0) {
    r.error = "no signer certificate";
    return r;
  }
  // The signer's DER is kept so two files can be compared by certificate.
  r.signerDer.assign(reinterpret_cast<char*>(out), size_t(n));
  OPENSSL_free(out);
  r.status = SignatureStatus::Valid;
  r.error.clear();
  return r;
}

// The reference is checked first. error is optional and, when given, is prefixed with the path
// that failed.
bool SignedBySameSigner(const std::string& path, const std::string& referencePath,
                        std::string* error) {
  SignatureCheck ref = VerifySignedFile(referencePath);
  if (!ref.Valid()) {
    if (error) *error = referencePath + ": " + ref.error;
    return false;
  }
  SignatureCheck file = VerifySignedFile(path);
  if (!file.Valid()) {
    if (error) *error = path + ": " + file.error;
    return false;
  }
  // Whole-certificate DER equality, not a comparison of subject names.
  if (file.signerDer != ref.signerDer) {
    if (error) *error = path + ": signed by another signer";
    return false;
  }
  return true;
}

// Reports every failure by throwing runtime_error; the file is changed only after the signature
// has been made.
void SignFile(const std::string& keyPemPath, const std::string& certPemPath,
              const std::string& path) {
  ERR_clear_error();
  BioPtr keyBio(BIO_new_file(keyPemPath.c_str(), "rb"));
  KeyPtr key(keyBio ? PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr) : nullptr);
  if (!key) throw std::runtime_error("cannot read key " + keyPemPath + ": " + OpenSslError());

  BioPtr certBio(BIO_new_file(certPemPath.c_str(), "rb"));
  X509Ptr cert(certBio ? PEM_read_bio_X509(certBio.get(), nullptr, nullptr, nullptr) : nullptr);
  if (!cert)
    throw std::runtime_error("cannot read certificate " + certPemPath + ": " + OpenSslError());
  X509StackPtr chain(sk_X509_new_null());
  // Certificates after the first one in the certificate file are sent as the chain.
  while (X509* extra = PEM_read_bio_X509(certBio.get(), nullptr, nullptr, nullptr))
    sk_X509_push(chain.get(), extra);
  ERR_clear_error();  // the end of the certificate file reads as an error
  if (X509_check_private_key(cert.get(), key.get()) != 1)
    throw std::runtime_error("the key does not belong to the certificate");

  std::string bytes;
  if (!ReadWhole(path, &bytes)) throw std::runtime_error("cannot read " + path);
  size_t payloadLen = bytes.size();
  std::string oldDer;
  // The result is ignored: an unsigned file keeps payloadLen at its whole size, and a signed one
  // is re-signed over its payload only.
  SplitSigned(bytes, &payloadLen, &oldDer);

  auto content = MemBio(bytes, payloadLen);
  // Detached and binary, matching what VerifySignedFile requires.
  CmsPtr cms(CMS_sign(cert.get(), key.get(), chain.get(), content.get(),
                      CMS_DETACHED | CMS_BINARY));
  if (!cms) throw std::runtime_error("cannot sign: " + OpenSslError());
  unsigned char* der = nullptr;
  int n = i2d_CMS_ContentInfo(cms.get(), &der);
  if (n <= 0) throw std::runtime_error("cannot encode the signature: " + OpenSslError());
  std::string tail(reinterpret_cast<char*>(der), size_t(n));
  OPENSSL_free(der);
  tail += Trailer(uint64_t(n));

  // In place: the file keeps its inode and mode; an old signature is cut off first.
  int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path + " for writing");
  // Truncating to the payload also removes an old tail longer than the new one.
  bool ok = ftruncate(fd, off_t(payloadLen)) == 0;
  size_t done = 0;
  while (ok && done < tail.size()) {
    // Short writes continue at the next offset, and a zero or failed write stops with an error.
    ssize_t w = pwrite(fd, tail.data() + done, tail.size() - done, off_t(payloadLen + done));
    if (w <= 0) ok = false;
    else done += size_t(w);
  }
  // A failing close counts as a failed write.
  if (close(fd) != 0) ok = false;
  if (!ok) throw std::runtime_error("cannot write the signature to " + path);
}

}  // namespace platform
