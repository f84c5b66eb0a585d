// Appended signatures: signing, verifying against a trust store given by SSL_CERT_FILE,
// telling broken, untrusted and foreign signatures apart.
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "TestPki.h"
#include "platform/codesign/CodeSign.h"

using platform::SignatureStatus;
using namespace std::string_literals;

namespace {

// The 16-byte trailer that announces a signature of len bytes.
std::string Trailer(uint64_t len) {
  // Eight little-endian length bytes, then the tag; for example, a length of 300 (0x12C) gives 2C
  // 01 00 00 00 00 00 00.
  std::string t;
  for (int i = 0; i < 8; ++i) t += char((len >> (8 * i)) & 0xff);
  return t + "ZoltaSig";
}

// The parts of a signed file: payload, signature; the trailer is dropped.
void Split(const std::string& bytes, std::string* payload, std::string* der) {
  uint64_t len = 0;
  // Rebuilds the length from the most significant byte down, undoing Trailer. Precondition: bytes
  // came from SignFile, so they hold the 16 trailer bytes and the length fits before them.
  for (int i = 7; i >= 0; --i) len = (len << 8) | uint8_t(bytes[bytes.size() - 16 + size_t(i)]);
  *payload = bytes.substr(0, bytes.size() - 16 - len);
  *der = bytes.substr(payload->size(), len);
}

// The suite shares one temporary directory and one PKI, because building the certificates spawns
// openssl several times.
class SignedFileTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/zolta-codesign-XXXXXX";
    // mkdtemp fills in the XXXXXX and creates the directory; both pointers live from here until
    // TearDownTestSuite.
    dir_ = new std::string(mkdtemp(tmpl));
    pki_ = new TestPki(*dir_);
  }
  static void TearDownTestSuite() {
    // The directory goes first, while dir_ still holds its path.
    RunTool({"rm", "-rf", *dir_});
    delete pki_;
    delete dir_;
  }
  // Every test starts trusting the real root, since RootOutsideTheTrustStoreIsUntrusted points
  // SSL_CERT_FILE elsewhere.
  void SetUp() override { setenv("SSL_CERT_FILE", pki_->rootPem.c_str(), 1); }

  // A file of some bytes, signed by signer; its path.
  static std::string Signed(const std::string& name, const TestSigner& signer) {
    std::string path = *dir_ + "/" + name;
    // The payload holds non-text bytes and ends with the name, so each signed file differs.
    WriteFileBytes(path, "installer payload \x01\x02\x03 " + name);
    platform::SignFile(signer.key, signer.cert, path);
    return path;
  }

  // The DER form of the first certificate in a PEM file, for comparing byte for byte with
  // signerDer; i2d_X509 allocates the buffer itself when out starts null, and OPENSSL_free
  // releases it.
  static std::string CertDer(const std::string& pemPath) {
    FILE* f = std::fopen(pemPath.c_str(), "rb");
    X509* x = PEM_read_X509(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    unsigned char* out = nullptr;
    int n = i2d_X509(x, &out);
    std::string der(reinterpret_cast<char*>(out), size_t(n));
    OPENSSL_free(out);
    X509_free(x);
    return der;
  }

  static std::string* dir_;
  static TestPki* pki_;
};
std::string* SignedFileTest::dir_ = nullptr;
TestPki* SignedFileTest::pki_ = nullptr;

TEST_F(SignedFileTest, SignedFileVerifiesKeepsItsBytesAndNamesItsSigner) {
  std::string path = *dir_ + "/good";
  // The s suffix keeps the embedded NUL that a plain literal would end at, so signing is checked
  // on binary data.
  const std::string payload = "payload\0with nul"s;
  WriteFileBytes(path, payload);
  platform::SignFile(pki_->one.key, pki_->one.cert, path);

  std::string bytes = ReadFileBytes(path);
  // Signing only appends: the original bytes stay in front, followed by the signature and the
  // 16-byte trailer whose tag comes last.
  ASSERT_GT(bytes.size(), payload.size() + 16);
  EXPECT_EQ(bytes.substr(0, payload.size()), payload);
  EXPECT_EQ(bytes.substr(bytes.size() - 8), "ZoltaSig");

  platform::SignatureCheck check = platform::VerifySignedFile(path);
  EXPECT_EQ(check.status, SignatureStatus::Valid) << check.error;
  // The signer reported is the leaf certificate that signed, not the root.
  EXPECT_EQ(check.signerDer, CertDer(pki_->one.cert));
}

TEST_F(SignedFileTest, SignedExecutableStillRuns) {
  std::string path = *dir_ + "/true-copy";
  ASSERT_EQ(RunTool({"cp", "/bin/true", path}), 0);
  // Appending to a real executable must leave it runnable.
  platform::SignFile(pki_->one.key, pki_->one.cert, path);
  EXPECT_EQ(RunTool({path}), 0);
  EXPECT_TRUE(platform::VerifySignedFile(path).Valid());
}

TEST_F(SignedFileTest, BrokenFilesAreToldApart) {
  struct Case {
    const char* what;
    std::function<std::string(SignedFileTest*)> make;
    SignatureStatus expected;
  };
  // Each case builds a file and names the status VerifySignedFile must give; the lambdas reach the
  // fixture's statics directly and leave their argument unused.
  const Case cases[] = {
      {"unsigned",
       [](SignedFileTest*) {
         std::string p = *dir_ + "/unsigned";
         WriteFileBytes(p, std::string(100, 'x'));
         return p;
       },
       SignatureStatus::NotSigned},
      {"payload byte changed",
       [](SignedFileTest*) {
         std::string p = Signed("tampered", pki_->one);
         std::string b = ReadFileBytes(p);
         // One bit flips inside the payload while the trailer stays intact, so the file is found
         // signed but fails the check.
         b[3] ^= 1;
         WriteFileBytes(p, b);
         return p;
       },
       SignatureStatus::BadSignature},
      {"bytes added before the signature",
       [](SignedFileTest*) {
         std::string p = Signed("grown", pki_->one);
         std::string b = ReadFileBytes(p);
         // The trailer's length still locates the signature, so the shifted payload fails on its
         // content.
         b.insert(0, "#");
         WriteFileBytes(p, b);
         return p;
       },
       SignatureStatus::BadSignature},
      {"signature byte changed",
       [](SignedFileTest*) {
         std::string p = Signed("badsig", pki_->one);
         std::string b = ReadFileBytes(p);
         // Forty bytes from the end lands 24 bytes before the trailer, in the signature bytes.
         b[b.size() - 40] ^= 0x55;
         WriteFileBytes(p, b);
         return p;
       },
       SignatureStatus::BadSignature},
      {"trailer cut short",
       [](SignedFileTest*) {
         std::string p = Signed("cut", pki_->one);
         std::string b = ReadFileBytes(p);
         // Losing the last byte breaks the tag, so no signature is found at all: NotSigned, not
         // BadSignature.
         b.pop_back();
         WriteFileBytes(p, b);
         return p;
       },
       SignatureStatus::NotSigned},
      {"length beyond the file",
       [](SignedFileTest*) {
         std::string p = *dir_ + "/huge-length";
         // Two bytes and a trailer announcing 65535 signature bytes in an 18-byte file.
         WriteFileBytes(p, std::string("ab") + std::string("\xff\xff\x00\x00\x00\x00\x00\x00", 8) +
                               "ZoltaSig");
         return p;
       },
       SignatureStatus::NotSigned},
      {"unsigned bytes hidden behind the signature",
       [](SignedFileTest*) {
         std::string p = Signed("hidden", pki_->one);
         std::string payload, der;
         Split(ReadFileBytes(p), &payload, &der);
         // The length grows by 6 so the trailer covers the extra bytes; the check must reject
         // bytes after the DER signature instead of reading the first DER object and ignoring the
         // rest.
         WriteFileBytes(p, payload + der + "hidden" + Trailer(der.size() + 6));
         return p;
       },
       SignatureStatus::BadSignature},
      {"signer under a root nobody trusts",
       [](SignedFileTest*) { return Signed("stranger", pki_->stranger); },
       SignatureStatus::Untrusted},
      {"missing file", [](SignedFileTest*) { return *dir_ + "/no-such-file"; },
       SignatureStatus::Unreadable},
  };
  // Every failed check must also leave signerDer empty, so no signer can be taken from it.
  for (const Case& c : cases) {
    std::string path = c.make(this);
    platform::SignatureCheck check = platform::VerifySignedFile(path);
    EXPECT_EQ(check.status, c.expected) << c.what << ": " << check.error;
    EXPECT_TRUE(check.signerDer.empty()) << c.what;
  }
}

// A length past 4 GiB must not wrap around to the length of a small signed payload.
TEST_F(SignedFileTest, HugePayloadIsNotCheckedByItsFirstBytes) {
  std::string payload, der;
  // A genuine signature, borrowed from a small signed payload.
  Split(ReadFileBytes(Signed("small", pki_->one)), &payload, &der);
  const std::string path = *dir_ + "/huge";
  const std::string tail = der + Trailer(der.size());
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  // Sparse: the payload, a hole of 4 GiB, then the small payload's own signature.
  EXPECT_EQ(pwrite(fd, payload.data(), payload.size(), 0), ssize_t(payload.size()));
  // By the trailer's length the payload is payload.size() + 2^32 bytes, which cut to 32 bits would
  // equal the small payload's length; the hole costs no disk blocks.
  EXPECT_EQ(pwrite(fd, tail.data(), tail.size(), off_t(payload.size() + (1ull << 32))),
            ssize_t(tail.size()));
  close(fd);
  EXPECT_EQ(platform::VerifySignedFile(path).status, SignatureStatus::Unreadable);
  // The file's apparent size is over 4 GiB, so it goes at once.
  unlink(path.c_str());
}

TEST_F(SignedFileTest, RootOutsideTheTrustStoreIsUntrusted) {
  std::string path = Signed("needs-root", pki_->one);
  std::string empty = *dir_ + "/empty.pem";
  WriteFileBytes(empty, "");
  setenv("SSL_CERT_FILE", empty.c_str(), 1);
  // An empty certificate file and a directory of unhashed files leave no trusted root; SetUp
  // restores SSL_CERT_FILE for the next test, and SSL_CERT_DIR is unset here.
  setenv("SSL_CERT_DIR", dir_->c_str(), 1);  // a folder without hashed certificates
  EXPECT_EQ(platform::VerifySignedFile(path).status, SignatureStatus::Untrusted);
  unsetenv("SSL_CERT_DIR");
}

// The second argument is the reference. File d has signer one's subject but another certificate,
// so the comparison must be of certificate bytes.
TEST_F(SignedFileTest, SameSignerComparesCertificatesNotNames) {
  std::string a = Signed("a", pki_->one);
  std::string b = Signed("b", pki_->one);
  std::string c = Signed("c", pki_->two);
  std::string d = Signed("d", pki_->stranger);  // same subject as signer one
  std::string plain = *dir_ + "/plain";
  WriteFileBytes(plain, "not signed");
  std::string error;
  EXPECT_TRUE(platform::SignedBySameSigner(a, b, &error)) << error;
  EXPECT_FALSE(platform::SignedBySameSigner(c, a, &error));
  EXPECT_FALSE(platform::SignedBySameSigner(d, a, &error));
  // An unsigned reference accepts nothing, not even an unsigned file.
  EXPECT_FALSE(platform::SignedBySameSigner(a, plain, &error));
  EXPECT_FALSE(platform::SignedBySameSigner(plain, plain, &error));
}

TEST_F(SignedFileTest, SigningAgainReplacesTheSignature) {
  std::string once = Signed("resign", pki_->two);
  const size_t twoSize = ReadFileBytes(once).size();
  platform::SignFile(pki_->one.key, pki_->one.cert, once);
  // Each signing replaces the signature already there instead of stacking another one, so the last
  // signer, two, is the one reported.
  platform::SignFile(pki_->two.key, pki_->two.cert, once);
  std::string bytes = ReadFileBytes(once);
  // ECDSA signatures in DER vary a few bytes in length, hence the tolerance.
  EXPECT_NEAR(double(bytes.size()), double(twoSize), 8.0);  // ECDSA signatures vary a little
  platform::SignatureCheck check = platform::VerifySignedFile(once);
  ASSERT_TRUE(check.Valid()) << check.error;
  EXPECT_EQ(check.signerDer, CertDer(pki_->two.cert));
  EXPECT_EQ(bytes.rfind("ZoltaSig"), bytes.size() - 8);
  // find and rfind both at the end means the tag appears exactly once.
  EXPECT_EQ(bytes.find("ZoltaSig"), bytes.size() - 8);
}

TEST_F(SignedFileTest, SigningFailuresLeaveTheFileAlone) {
  std::string path = *dir_ + "/untouched";
  WriteFileBytes(path, "original");
  // Key and certificate do not match (two's key, one's certificate); each of the three calls must
  // throw.
  EXPECT_THROW(platform::SignFile(pki_->two.key, pki_->one.cert, path), std::runtime_error);
  EXPECT_THROW(platform::SignFile(*dir_ + "/none.key", pki_->one.cert, path),
               std::runtime_error);
  EXPECT_THROW(platform::SignFile(pki_->one.key, pki_->one.cert, *dir_ + "/none"),
               std::runtime_error);
  // The first two failures target this file and must not have changed it.
  EXPECT_EQ(ReadFileBytes(path), "original");
}

}  // namespace
