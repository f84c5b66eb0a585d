/*
 * Pins TextUtil's Trim on QString and std::string, Base64 encoding with padding and decoding with
 * an ok flag, and MD5 shown as upper-case hex.
 */
#include "platform/system/TextUtil.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(TextUtil, TrimRemovesBlanksAndControlsAtBothEnds) {
  struct Case { QString in, out; };
  const Case cases[] = {
      {"", ""},
      {"   ", ""},
      {"\t\r\n abc \x01\x1f", "abc"},
      {" a b ", "a b"},
      {QString::fromUtf8("\u3000中文 "), QString::fromUtf8("\u3000中文")},  // U+3000 is above U+0020
  };
  // The message prints the input, so a failing case can be identified.
  for (const auto& c : cases) EXPECT_EQ(Trim(c.in), c.out) << c.in.toStdString();
  EXPECT_EQ(Trim(std::string("\n token\r\n")), "token");
}

TEST(TextUtil, Base64RoundTripsWithPadding) {
  // One byte encodes to two characters and two '='. Two bytes encode to three characters and one
  // '='. The three UTF-8 bytes of 中 fill four characters with no padding.
  EXPECT_EQ(Base64Encode("a"), "YQ==");
  EXPECT_EQ(Base64Encode("ab"), "YWI=");
  EXPECT_EQ(Base64Encode(QString::fromUtf8("中").toUtf8()), "5Lit");
  bool ok = false;
  EXPECT_EQ(Base64Decode("YWI=", &ok), "ab");
  EXPECT_TRUE(ok);
  // '*' is outside the Base64 alphabet, so decoding sets ok to false.
  Base64Decode("Y*I=", &ok);
  EXPECT_FALSE(ok);
}

TEST(TextUtil, Md5IsUpperCaseHex) {
  // The MD5 of empty input and of "abc", written in upper case.
  EXPECT_EQ(Md5HexUpper(""), "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(Md5HexUpper("abc"), "900150983CD24FB0D6963F7D28E17F72");
}
