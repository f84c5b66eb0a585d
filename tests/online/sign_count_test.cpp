/*
 * Tests the signed count. PostSignCount first GETs a token from the stats host over HTTP/1.1, then
 * POSTs mac, uid, c, v and an MD5 code over HTTP/1.0. SignService fakes both endpoints with one
 * RecordingServer whose answer depends on the request method, and the fixture points the settings
 * at it through UseServer before each test. The uid comes from the AppUID value under
 * Software\Zolta in the current-user registry, which the tests rewrite. MakeSignCode is also
 * checked on its own against fixed digests.
 */
#include "platform/system/Registry.h"
#include "tests/online/OnlineTestSupport.h"

#include <QCryptographicHash>
#include <QUrl>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace testsupport;
using platform::RegRoot;
using platform::TRegistry;

namespace {

// Values computed with Python's hashlib:
// md5(md5(mac).upper() + uid + token + md5(version).upper()).upper(), non-ASCII as "?".
TEST(MakeSignCode, MatchesIndependentlyComputedDigests) {
  // Each row holds the inputs and the expected uppercase hex code. The rows cover a token ending
  // in CR LF, empty fields, typed uid texts and tokens outside ASCII.
  struct Case {
    const char* token;
    const char* mac;
    const char* version;
    const char* uid;
    const char* code;
  } cases[] = {
      {"abc123", "001122AABBCC", "5.0.0.1", "1001", "F7C5EC9D3FE72437EDB98A74E198ADBB"},
      {"tok\r\n", "", "0.0.0.0", "", "DB4BE6C73CAA68198D8C11E80641613E"},
      {"T", "AABBCCDDEEFF", "5.0.1.23", "dword:0000002A", "9F2274CDECF350492299BEEC94F94F1C"},
      {"\xE4\xB8\xAD" "x", "", "0.0.0.0", "hex:01,FF", "B9C64C0A57C1A6E648419708165670B4"},
      {"\xF0\x9F\x8E\xB5", "", "", "", "C052C30F43149A805DA9D76B2B91AF2E"},  // one "?"
      {"", "", "", "", "00D4C36433BC4719D88AB49FB1726E36"},
  };
  // The inputs are streamed into the failure message so that a failing row can be identified.
  for (const auto& c : cases)
    EXPECT_EQ(MakeSignCode(QString::fromUtf8(c.token), c.mac, c.version, c.uid), c.code)
        << c.token << "|" << c.mac << "|" << c.version << "|" << c.uid;
}

// ASCII inputs only.
std::string Md5(const std::string& s) {
  // The digest is uppercased because the sign code is built from uppercase hex at both the inner
  // and the outer level.
  return QCryptographicHash::hash(QByteArray::fromStdString(s), QCryptographicHash::Md5)
      .toHex()
      .toUpper()
      .toStdString();
}

// Undoes the percent-encoding of a posted value so the uid can be compared with the text stored in
// the registry.
std::string Decoded(const std::string& v) {
  return QUrl::fromPercentEncoding(QByteArray::fromStdString(v)).toStdString();
}

// Statistics service with a token endpoint and a signed-count endpoint.
struct SignService {
  std::string token = "T0KEN";
  int tokenStatus = 200;
  // A GET, which is the token request, gets the token body and tokenStatus. Any other request gets
  // the body "ok".
  RecordingServer server{[this](const RecordedRequest& r) {
    CannedAnswer a = CannedAnswer::Ok(r.method == "GET" ? token : "ok");
    if (r.method == "GET") a.status = tokenStatus;
    return a;
  }};
};

struct SignCountTest : ::testing::Test {
  SignService service;
  void SetUp() override { UseServer(service.server); }

  // Runs the count and checks the token GET and the post; returns the posted fields.
  Fields CountAndCheck(const std::string& expectedUid) {
    PostSignCount();
    const auto reqs = service.server.Requests();
    EXPECT_EQ(reqs.size(), 2u);
    // Returning early when the count is wrong keeps reqs[1] from being read out of range.
    if (reqs.size() != 2) return {};
    EXPECT_EQ(reqs[0].method, "GET");
    EXPECT_EQ(reqs[0].version, "HTTP/1.1");
    EXPECT_EQ(reqs[0].target, "/interface.php?s=/Count/getToken.html");
    EXPECT_EQ(reqs[1].method, "POST");
    EXPECT_EQ(reqs[1].version, "HTTP/1.0");
    EXPECT_EQ(reqs[1].target, "/interface.php?s=/Count/sign.html");

    // mac and uid are left out when they are empty, while c, v and code are always expected.
    // Fields is compared as a sequence, so the order of the fields matters too.
    const std::string mac = GetMacAddress(0).toStdString();
    Fields want;
    if (!mac.empty()) want.emplace_back("mac", mac);
    if (!expectedUid.empty())
      want.emplace_back("uid", platform::EncodeFormValue(QString::fromStdString(expectedUid))
                                   .toStdString());
    want.emplace_back("c", "1");
    want.emplace_back("v", "0.0.0.0");  // the test program carries no version note
    want.emplace_back("code", Md5(Md5(mac) + expectedUid + service.token + Md5("0.0.0.0")));
    const Fields got = FormFieldsOf(reqs[1].body);
    EXPECT_EQ(got, want);
    return got;
  }
};

TEST_F(SignCountTest, UserIdFromTheRegistryWithItsTypePrefix) {
  // The registry store under XDG_CONFIG_HOME is removed so that the first step starts without the
  // AppUID key.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  ASSERT_NE(config, nullptr);
  std::filesystem::remove_all(std::string(config) + "/Zolta/registry");

  // The steps run in order against the same key, and each one overwrites AppUID. The expected
  // texts show the value forms: "1001" when the key is absent, dword as eight uppercase hex
  // digits, binary as "hex:" followed by comma-separated bytes, and an empty text when the key has
  // no value.
  struct Step {
    const char* what;
    std::function<void(TRegistry&)> write;  // null: leave the key out
    std::string uid;
  } steps[] = {
      {"no key", nullptr, "1001"},
      {"key without value", [](TRegistry&) {}, ""},
      {"string", [](TRegistry& r) { r.WriteString("AppUID", "user 7&x=+"); }, "user 7&x=+"},
      {"string with a zero", [](TRegistry& r) {
         // The expected uid is "ab" because the string is cut at the embedded zero.
         r.WriteString("AppUID", QString("ab") + QChar(0) + "cd");
       }, "ab"},
      {"expandable string", [](TRegistry& r) { r.WriteExpandString("AppUID", "%HOME%/u"); },
       "%HOME%/u"},
      {"number 42", [](TRegistry& r) { r.WriteInteger("AppUID", 42); }, "dword:0000002A"},
      {"number max", [](TRegistry& r) { r.WriteInteger("AppUID", 0xFFFFFFFF); },
       "dword:FFFFFFFF"},
      {"binary", [](TRegistry& r) { r.WriteBinaryData("AppUID", QByteArray("\x01\xff\x00", 3)); },
       "hex:01,FF,00"},
      {"empty binary", [](TRegistry& r) { r.WriteBinaryData("AppUID", QByteArray()); }, ""},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    // A null write skips opening the key, so the first step sees no key at all.
    if (step.write) {
      TRegistry reg(RegRoot::CurrentUser);
      ASSERT_TRUE(reg.OpenKey("Software\\Zolta", true));
      step.write(reg);
    }
    EXPECT_EQ(ReadAppUID().toStdString(), step.uid);
    // A new server for each step means Requests() holds only this step's GET and POST.
    SignService fresh;
    UseServer(fresh.server);
    PostSignCount();
    const auto reqs = fresh.server.Requests();
    ASSERT_EQ(reqs.size(), 2u);
    const Fields got = FormFieldsOf(reqs[1].body);
    std::string uid;
    bool hasUid = false;
    for (const auto& f : got)
      if (f.first == "uid") hasUid = true, uid = Decoded(f.second);
    // A uid field is posted only when the uid is non-empty.
    EXPECT_EQ(hasUid, !step.uid.empty());
    EXPECT_EQ(uid, step.uid);
  }
}

TEST_F(SignCountTest, FieldsOrderAndCode) {
  {
    TRegistry reg(RegRoot::CurrentUser);
    ASSERT_TRUE(reg.OpenKey("Software\\Zolta", true));
    reg.WriteString("AppUID", "u-1");
  }
  CountAndCheck("u-1");
}

TEST_F(SignCountTest, TokenLineBreakStaysInTheCode) {
  {
    TRegistry reg(RegRoot::CurrentUser);
    ASSERT_TRUE(reg.OpenKey("Software\\Zolta", true));
    reg.WriteInteger("AppUID", 42);
  }
  // The token ends in CR LF. The check below shows the code was computed with the line break kept,
  // not with the trimmed "line".
  service.token = "line\r\n";
  const Fields got = CountAndCheck("dword:0000002A");
  ASSERT_FALSE(got.empty());
  const std::string mac = GetMacAddress(0).toStdString();
  EXPECT_NE(got.back().second, Md5(Md5(mac) + "dword:0000002A" + "line" + Md5("0.0.0.0")));
}

TEST_F(SignCountTest, FailedTokenPostsNothing) {
  // Each of these token statuses, including the 302 redirect, ends the exchange after the GET,
  // with no POST.
  for (int status : {500, 302, 404}) {
    SignService failing;
    failing.tokenStatus = status;
    UseServer(failing.server);
    PostSignCount();
    const auto reqs = failing.server.Requests();
    ASSERT_EQ(reqs.size(), 1u) << status;
    EXPECT_EQ(reqs[0].method, "GET") << status;
  }
}

// Connecting to a port with no listener must fail well within one second.
TEST_F(SignCountTest, DeadServiceReturnsQuickly) {
  const ClosedPort closed;
  UseHost(closed.HostPort());
  const auto start = std::chrono::steady_clock::now();
  PostSignCount();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST_F(SignCountTest, NoHostNoExchange) {
  // The default settings have an empty stats host, so no request reaches the fixture's server.
  SetOnlineSettings(TOnlineSettings());
  PostSignCount();
  EXPECT_TRUE(service.server.Requests().empty());
}

TEST_F(SignCountTest, RunsOnItsOwnThread) {
  // The test keeps no pointer to the object. It runs the exchange on its own thread, so the test
  // waits up to kWait for both requests.
  new TSendTJMessage();
  ASSERT_TRUE(service.server.WaitForRequests(2, kWait));
  const auto reqs = service.server.Requests();
  EXPECT_EQ(reqs[0].method, "GET");
  EXPECT_EQ(reqs[1].target, "/interface.php?s=/Count/sign.html");
}

}  // namespace
