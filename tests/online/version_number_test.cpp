#include "online/CheckVersion.h"

#include <gtest/gtest.h>

namespace {
constexpr uint32_t kOne = 0x01000000;  // what a text that is not four integers counts as
}

TEST(VersionStrToInt, TableOfTexts) {
  struct Case {
    const char* text;
    uint32_t number;
  } cases[] = {
      {"5.0.1.24", 0x05000118},
      {"5.0.1.23", 0x05000117},
      {"0.0.0.0", 0},
      {"1.0.0.0", kOne},
      {"255.255.255.255", 0xFFFFFFFF},
      {"5.0.1", kOne},               // three parts
      {"5.0.1.2.3", kOne},           // five parts
      {"1.2.3.300", 0x0102042C},     // 300 carries into the third part
      {"0.0.256.0", 0x00010000},
      {"128.0.0.0", 0x80000000},
      {"5..1.2", kOne},
      {"5.0.1.x", kOne},
      {"5.0.1.23.", 0x05000117},     // a break at the very end adds no line
      {"5.0.1.23..", kOne},          // but the empty line before it counts
      {"5.0.1.23\n", 0x05000117},
      {"5.0.1.23\r\n", 0x05000117},
      {"5.0.1.23\r", 0x05000117},
      {"5.0.1\n23", 0x05000117},     // line breaks split like dots
      {"5.0\r\n1.23", 0x05000117},
      {"5.0.1.23\n4", kOne},
      {"\n5.0.1.23", kOne},
      {"", kOne},
      {"...", kOne},
      {"  5. 0.  1.23", 0x05000117},  // leading blanks are skipped
      {"5.0.\t1.23", kOne},            // other white space is not a blank
      {"5.\v0.1.23", kOne},
      {"5 .0.1.23", kOne},            // trailing ones are not
      {"1.2.3.4 ", kOne},
      {"+5.-0.1.23", 0x05000117},
      {"-1.0.0.0", 0xFF000000},
      {"0.0.0.-1", 0xFFFFFFFF},
      {"1.0.0.-1", 0x00FFFFFF},       // a negative part borrows
      {"$1F.0.0.0", 0x1F000000},
      {" 0x1f.0.0.0", 0x1F000000},
      {"0X10.0.0.0", 0x10000000},
      {"+$10.0.0.0", 0x10000000},
      {"-0x10.0.0.0", 0xF0000000},
      {"$.0.0.0", kOne},
      {"0x.0.0.0", kOne},
      {"$-1.0.0.0", kOne},
      {"$FFFFFFFF.0.0.0", 0xFF000000},
      {"$100000000.0.0.0", kOne},
      {"2147483647.0.0.0", 0xFF000000},
      {"2147483648.0.0.0", kOne},      // beyond a signed 32-bit integer
      {"-2147483648.0.0.0", 0},
      {"-2147483649.0.0.0", kOne},
      {"99999999999999999999999.0.0.0", kOne},
      {"1,2,3,4", kOne},
      {"1e2.0.0.0", kOne},
      {"++1.0.0.0", kOne},
      {"- 1.0.0.0", kOne},
      {"\xD9\xA1.\xD9\xA2.\xD9\xA3.\xD9\xA4", kOne},  // Arabic-Indic digits are not digits here
      {"\xEF\xBC\x95.0.1.23", kOne},                   // nor is a full-width five
  };
  for (const auto& c : cases)
    EXPECT_EQ(VersionStrToInt(QString::fromUtf8(c.text)), c.number) << '"' << c.text << '"';
}

TEST(VersionStrToInt, ComparisonIsUnsigned) {
  EXPECT_GT(VersionStrToInt("128.0.0.0"), VersionStrToInt("127.255.255.255"));
  EXPECT_GT(VersionStrToInt("1.2.3.300"), VersionStrToInt("1.2.4.0"));
  EXPECT_GT(VersionStrToInt("5.0.1"), VersionStrToInt("0.0.0.0"));
  EXPECT_LE(VersionStrToInt("5.0.1"), VersionStrToInt("1.0.0.0"));
}

TEST(UpdaterArguments, Base64OfUrlAndFileName) {
  struct Case {
    const char* url;
    const char* name;
    const char* url64;
    const char* name64;
  } cases[] = {
      {"http://127.0.0.1/setup 5.0.1.24.exe", "Zolta",
       "aHR0cDovLzEyNy4wLjAuMS9zZXR1cCA1LjAuMS4yNC5leGU=", "Wm9sdGE="},
      {"http://dl.example.com/\xE5\xAE\x89\xE8\xA3\x85\xE7\xA8\x8B\xE5\xBA\x8F.exe", "a.exe",
       "aHR0cDovL2RsLmV4YW1wbGUuY29tL+Wuieijheeoi+W6jy5leGU=", "YS5leGU="},
      {"", "Zolta", "", "Wm9sdGE="},
  };
  for (const auto& c : cases) {
    const TUpdaterArgs a = MakeUpdaterArgs(QString::fromUtf8(c.url), QString::fromUtf8(c.name));
    EXPECT_EQ(a.url, c.url64) << c.url;
    EXPECT_EQ(a.exeName, c.name64) << c.name;
  }
}
