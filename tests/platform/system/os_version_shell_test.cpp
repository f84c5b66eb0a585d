#include "platform/system/OsVersion.h"
#include "platform/system/Shell.h"

#include "scratch_home.h"

#include <sys/utsname.h>

using namespace platform;

TEST(OsVersion, ReportsTheKernelOnNoWindowsPlatform) {
  struct utsname u {};
  ASSERT_EQ(uname(&u), 0);
  OsVersionReport r = GetOsVersionReport();
  EXPECT_EQ(r.platformId, 0);
  // Only the leading part of the release string is compared, so a suffix such as -18-amd64 is
  // ignored; majors 6 and 1 give the prefix 6.1.
  EXPECT_EQ(std::to_string(r.major) + "." + std::to_string(r.minor),
            std::string(u.release).substr(0, std::to_string(r.major).size() + 1 +
                                                 std::to_string(r.minor).size()));
  OsVersionReport k = ParseKernelRelease("6.1.0-18-amd64");
  EXPECT_EQ(k.platformId, 0);
  EXPECT_EQ(k.major, 6);
  EXPECT_EQ(k.minor, 1);
  // Unparsable text gives major 0 rather than an error.
  EXPECT_EQ(ParseKernelRelease("garbage").major, 0);

  SetOsVersionReportForTesting(OsVersionReport{2, 6, 1});
  r = GetOsVersionReport();
  EXPECT_EQ(r.platformId, 2);
  EXPECT_EQ(r.major, 6);
  EXPECT_EQ(r.minor, 1);
  SetOsVersionReportForTesting(std::nullopt);
  EXPECT_EQ(GetOsVersionReport().platformId, 0);
}

TEST(Shell, TextBecomesTheAddressItOpens) {
  struct Case {
    const char* text;
    const char* url;  // "" when nothing opens
  };
  const Case cases[] = {
      {"www.example.com", "http://www.example.com"},
      {"  example.com/path?q=1  ", "http://example.com/path?q=1"},
      {"localhost:8080", "http://localhost:8080"},
      {"https://example.com/a", "https://example.com/a"},
      {"HTTP://Example.com", "http://example.com"},
      {"ftp://files.example.com/x", "ftp://files.example.com/x"},
      {"mailto:me@example.com", "mailto:me@example.com"},
      {"/home/me/My Music/a.mp3", "file:///home/me/My%20Music/a.mp3"},
      {"", ""},
      {"   ", ""},
      {"http://", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ShellOpenUrl(QString::fromUtf8(c.text)).toString(QUrl::FullyEncoded).toStdString(),
              c.url)
        << c.text;
}

class ShellOpenTest : public ScratchHomeTest {};

TEST_F(ShellOpenTest, HandsTheAddressToTheDesktopsOpener) {
  // A stand-in for the desktop's opener, first on PATH, that records what it was given.
  const std::string bin = root_ + "/bin", out = root_ + "/opened";
  mkdir(bin.c_str(), 0700);
  // The script writes a .part file and renames it, so the poll below never reads a half-written
  // result.
  WriteWholeFile(bin + "/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + out + ".part' && mv '" +
                                        out + ".part' '" + out + "'\n");
  chmod((bin + "/xdg-open").c_str(), 0700);
  setenv("PATH", (bin + ":" + std::getenv("PATH")).c_str(), 1);
  EXPECT_TRUE(ShellOpen("www.example.com/a b"));
  ASSERT_TRUE(WaitFor([&] { return access(out.c_str(), F_OK) == 0; }));
  EXPECT_EQ(ReadWholeFile(out), "http://www.example.com/a%20b");
  // Blank text yields no URL, so nothing is launched and false comes back.
  EXPECT_FALSE(ShellOpen(" "));
}
