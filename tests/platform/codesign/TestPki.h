// Throw-away certificates for tests, made with the openssl tool: a trusted root with two
// signers under it, and a stranger whose root nobody trusts. Shared by the signing tests.
#pragma once
#include <string>
#include <vector>

struct TestSigner {
  std::string key;   // PEM private key
  std::string cert;  // PEM certificate
};

class TestPki {
 public:
  // Writes everything into dir (which must exist).
  explicit TestPki(const std::string& dir);

  std::string rootPem;      // the root to trust, e.g. through SSL_CERT_FILE
  TestSigner one, two;      // both chain to rootPem
  TestSigner stranger;      // chains to a root of its own
};

// Runs argv[0] (looked up on PATH) with argv, waits at most timeoutMs; the exit code, or -1.
int RunTool(const std::vector<std::string>& argv, int timeoutMs = 20000);

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
