/*
 * Tests how the online settings are read from an ini file with environment overrides, and how
 * service addresses are built from a host. The SettingsFile fixture gives each test a fresh
 * temporary directory to write the ini text into. It passes ReadOnlineSettings a lookup over its
 * own env map, so the real process environment never affects the result. The last test changes the
 * process-wide settings through SetOnlineSettings and puts the defaults back before it ends.
 */
#include "online/common.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

struct SettingsFile : ::testing::Test {
  std::string dir;
  std::string file;
  std::map<std::string, std::string> env;

  void SetUp() override {
    // mkdtemp rewrites the trailing XXXXXX in place, so it needs the writable buffer from
    // dir.data(). On success dir then holds the path of the directory it created.
    dir = std::filesystem::temp_directory_path().string() + "/zolta-settings-XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    file = dir + "/zolta.ini";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  void Write(const std::string& text) { std::ofstream(file) << text; }
  TOnlineSettings Read() {
    // A name missing from env makes the lookup return nullptr, which the reader treats as unset. A
    // name mapped to "" is still present, as the override test relies on.
    return ReadOnlineSettings(file, [this](const char* name) -> const char* {
      auto it = env.find(name);
      return it == env.end() ? nullptr : it->second.c_str();
    });
  }
};

}  // namespace

TEST_F(SettingsFile, MissingFileAndNoVariablesGiveNoHosts) {
  const TOnlineSettings s = Read();
  EXPECT_TRUE(s.StatsHost.isEmpty());
  EXPECT_TRUE(s.SiteHost.isEmpty());
  EXPECT_TRUE(s.SearchHost.isEmpty());
  EXPECT_GT(s.ConnectTimeoutMs, 0);
  EXPECT_LE(s.ConnectTimeoutMs, 10000);
  EXPECT_GT(s.TimeoutMs, 0);
  EXPECT_LE(s.TimeoutMs, 30000);
}

TEST_F(SettingsFile, ReadsTheThreeHosts) {
  // The text mixes a section header, '#' and ';' comment lines, a trailing space with CR LF, a
  // lowercase key, an unknown key, a line without '=' and an empty key. The expectations show that
  // values are trimmed, keys match regardless of case and everything else is skipped.
  Write("# deployment\n[hosts]\nStatsHost = stats.example.com:8080 \r\n"
        "sitehost=www.example.com\n; SearchHost=old\nSearchHost=search.example.com\n"
        "Other=ignored\nno equals sign\n=x\n");
  const TOnlineSettings s = Read();
  EXPECT_EQ(s.StatsHost, "stats.example.com:8080");
  EXPECT_EQ(s.SiteHost, "www.example.com");
  EXPECT_EQ(s.SearchHost, "search.example.com");
}

TEST_F(SettingsFile, VariablesOverrideTheFileEvenWhenEmpty) {
  Write("StatsHost=file-stats\nSiteHost=file-site\nSearchHost=file-search\n");
  env["ZOLTA_STATS_HOST"] = "env-stats:81";
  // An empty variable still replaces the file's value. Only a variable the lookup does not return
  // at all falls back to the file.
  env["ZOLTA_SITE_HOST"] = "";
  const TOnlineSettings s = Read();
  EXPECT_EQ(s.StatsHost, "env-stats:81");
  EXPECT_EQ(s.SiteHost, "");
  EXPECT_EQ(s.SearchHost, "file-search");
}

TEST(ServiceUrls, HostAndPathMakeThePlainHttpAddress) {
  EXPECT_EQ(ServiceUrl("stats.example.com", kStatsPath),
            "http://stats.example.com/interface.php?m=Index&a=tjOper");
  EXPECT_EQ(ServiceUrl("127.0.0.1:8080", kTokenPath),
            "http://127.0.0.1:8080/interface.php?s=/Count/getToken.html");
  // An empty host gives an empty string, not an address with no host.
  EXPECT_EQ(ServiceUrl("", kSignPath), "");

  TOnlineSettings s;
  s.SiteHost = "www.example.com";
  SetOnlineSettings(s);
  EXPECT_EQ(ReleaseCheckUrl(), "http://www.example.com/player-check_version?check_from=desktop");
  // Restores the default settings so that later tests see no site host.
  SetOnlineSettings(TOnlineSettings());
  EXPECT_EQ(ReleaseCheckUrl(), "");
}
