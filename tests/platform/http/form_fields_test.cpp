/*
 * Checks how POST bodies are built: EncodeFormValue turns a value into UTF-8 and percent-escapes
 * only some bytes, and TFormFields keeps fields in the order first set, replaces values in place
 * and drops fields whose value is empty. Body joins the remaining name=value pairs with &.
 */
#include "platform/http/FormFields.h"

#include <gtest/gtest.h>

using platform::EncodeFormValue;
using platform::TFormFields;

// Letters, digits and the punctuation of the long case pass through; space, & = + * # % < > [ ],
// control bytes, DEL and every byte of a non-ASCII character become uppercase %XX of the UTF-8
// bytes.
TEST(FormValueEncoding, KeepsPrintableAsciiAndEscapesTheRest) {
  struct Case {
    QString value;
    const char* encoded;
  } cases[] = {
      {"abcXYZ019", "abcXYZ019"},
      {"a&b", "a%26b"},
      {"a=b", "a%3Db"},
      {"1+1", "1%2B1"},
      {"*#%<>[]", "%2A%23%25%3C%3E%5B%5D"},
      {"two words", "two%20words"},
      {QString::fromUtf8("\xE4\xB8\xAD"), "%E4%B8%AD"},              // U+4E2D
      {QString::fromUtf8("\xF0\x9F\x8E\xB5"), "%F0%9F%8E%B5"},       // a surrogate pair
      {QString::fromUtf8("\xC3\xA9"), "%C3%A9"},
      {"line\r\nbreak\t", "line%0D%0Abreak%09"},
      {"!\"$'(),-./:;?@\\^_`{|}~", "!\"$'(),-./:;?@\\^_`{|}~"},
      {QString(QChar(0x7F)), "%7F"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EncodeFormValue(c.value), QByteArray(c.encoded)) << c.value.toStdString();
}

TEST(FormFields, KeepOrderReplaceInPlaceAndDropEmptyValues) {
  TFormFields f;
  f.SetValue("mac", "AABB");
  f.SetValue("uid", "7");
  f.SetValue("c", "1");
  f.SetValue("uid", "8");  // replaced where it stands
  EXPECT_EQ(f.Body(), QByteArray("mac=AABB&uid=8&c=1"));

  // Setting an empty value removes the field, and Value then gives a null QString.
  f.SetValue("uid", "");  // empty removes
  EXPECT_EQ(f.Count(), 2);
  EXPECT_EQ(f.Value("uid"), QString());
  EXPECT_EQ(f.Body(), QByteArray("mac=AABB&c=1"));

  f.SetValue("never", "");  // an empty new field is never added
  EXPECT_EQ(f.Count(), 2);
}

// Names are neither escaped nor case-folded: IP and ip are two fields.
TEST(FormFields, NamesGoAsTheyStandAndCaseMatters) {
  TFormFields f;
  f.SetValue("IP", "10.0.0.1");
  f.SetValue("ip", "x y");
  EXPECT_EQ(f.Body(), QByteArray("IP=10.0.0.1&ip=x%20y"));
  EXPECT_EQ(f.Value("IP"), QString("10.0.0.1"));
}

TEST(FormFields, AllEmptyGivesEmptyBody) {
  TFormFields f;
  f.SetValue("email", "");
  f.SetValue("content", "");
  EXPECT_EQ(f.Count(), 0);
  EXPECT_TRUE(f.Body().isEmpty());
}
