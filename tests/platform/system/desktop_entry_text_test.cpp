/*
 * Tests the text functions behind desktop entries: quoting Exec arguments and escaping values,
 * splitting a quoted command line, building an Exec line from a registration command, making
 * desktop file ids, and rewriting a mimeapps.list. Most map strings to strings. The command-line
 * test makes a real program file in ScratchHomeTest's folder, because splitting keeps a quoted run
 * whole only when it names an existing file.
 */
#include "platform/system/DesktopEntryText.h"
#include "platform/system/MimeAppsList.h"
#include "platform/system/Paths.h"

#include "scratch_home.h"

using namespace platform;

// Plain arguments stay bare. An empty argument, or one holding a blank, quote, '$', backslash,
// backtick or apostrophe, is wrapped in double quotes, with each quote, '$', backslash and
// backtick escaped by a backslash. Every '%' is doubled, quoted or not, and non-ASCII text passes
// as it is.
TEST(DesktopEntryText, ExecArgumentsAreQuotedByTheDesktopEntryRules) {
  struct Case {
    std::string arg, exec;
  };
  const Case cases[] = {
      {"/usr/bin/zolta", "/usr/bin/zolta"},
      {"-autorun", "-autorun"},
      {"", "\"\""},
      {"/home/me/My Music/Zolta", "\"/home/me/My Music/Zolta\""},
      {"/a\"b/Zolta", "\"/a\\\"b/Zolta\""},
      {"/price$HOME/x", "\"/price\\$HOME/x\""},
      {"/100%/x", "/100%%/x"},
      {"/100% done/x", "\"/100%% done/x\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"tick`s", "\"tick\\`s\""},
      {"it's", "\"it's\""},
      {"中文", "中文"},
  };
  for (const auto& c : cases) EXPECT_EQ(QuoteExecArgument(c.arg), c.exec) << c.arg;
  // In the file, the value's own escapes come on top: a backslash is doubled.
  EXPECT_EQ(EscapeDesktopValue("\"a\\$b\"\n\t"), "\"a\\\\$b\"\\n\\t");
}

class CommandLineTest : public ScratchHomeTest {};

// The folder name holds quotes, so "\"" + program + "\"" is kept whole only because it names an
// existing file. ExecFromCommand turns "%1" into %f when given true and into %%1 when given false.
// A program path holding '%' is started through the /bin/sh wrapper, while "/opt/My Zolta/Zolta"
// is simply quoted.
TEST_F(CommandLineTest, ProgramPathsWithQuotesAreTakenWhole) {
  const std::string folder = root_ + "/My \"Zolta\" $dir 100%";
  ASSERT_TRUE(ForceDirectories(folder));
  WriteWholeFile(folder + "/Zolta", "");
  const std::string program = folder + "/Zolta";
  EXPECT_EQ(SplitCommandLine("\"" + program + "\" \"%1\""),
            (std::vector<std::string>{program, "%1"}));
  EXPECT_EQ(SplitCommandLine("  \"" + program + "\"  -autorun "),
            (std::vector<std::string>{program, "-autorun"}));
  EXPECT_EQ(SplitCommandLine("\"" + program + "\""), (std::vector<std::string>{program}));
  // Not a file: plain splitting.
  EXPECT_EQ(SplitCommandLine("\"/no such/x\" \"%1\""),
            (std::vector<std::string>{"/no such/x", "%1"}));
  const std::string viaSh = R"(/bin/sh -c "exec \"\$0\" \"\$@\"" )";
  EXPECT_EQ(ExecFromCommand("\"" + program + "\" \"%1\"", true),
            viaSh + QuoteExecArgument(program) + " %f");
  EXPECT_EQ(ExecFromCommand("\"" + program + "\" \"%1\"", false),
            viaSh + QuoteExecArgument(program) + " %%1");
  EXPECT_EQ(ExecFromCommand("\"/opt/My Zolta/Zolta\" \"%1\" -x", true),
            "\"/opt/My Zolta/Zolta\" %f -x");
  EXPECT_EQ(QuoteExecArgument(program), "\"" + root_ + "/My \\\"Zolta\\\" \\$dir 100%%/Zolta\"");
}

// Blanks and slashes become '_', a leading dot gets a '_' in front, and an empty name becomes "_".
// Each of the two Chinese characters becomes one '_', so characters are counted rather than UTF-8
// bytes.
TEST(DesktopEntryText, FileIdsAreSafe) {
  EXPECT_EQ(DesktopFileId("Zolta_MP3"), "Zolta_MP3");
  EXPECT_EQ(DesktopFileId("Zolta MP3/../x"), "Zolta_MP3_.._x");
  EXPECT_EQ(DesktopFileId(".hidden"), "_.hidden");
  EXPECT_EQ(DesktopFileId(""), "_");
  EXPECT_EQ(DesktopFileId(QString::fromUtf8("播放")), "__");
}

// In Default Applications and Added Associations, ours that are not in defaults are dropped, as
// audio/ogg is, and each default is set and put first among its type's added entries. The user's
// lines, the comment and Removed Associations stay as they were. A second run gives the same text.
// Empty input gets both sections, and empty defaults with "Z.desktop" as ours remove its lines but
// leave the headers.
TEST(MimeAppsList, SetsOursAndKeepsTheRest) {
  const std::map<std::string, std::string> defaults = {{"audio/mpeg", "Zolta_MP3.desktop"},
                                                       {"audio/flac", "Zolta_FLAC.desktop"}};
  const std::set<std::string> ours = {"Zolta_MP3.desktop", "Zolta_OGG.desktop"};
  const std::string before =
      "# mine\n"
      "[Default Applications]\n"
      "text/plain=editor.desktop\n"
      "audio/mpeg=vlc.desktop;\n"
      "audio/ogg=Zolta_OGG.desktop;\n"
      "\n"
      "[Added Associations]\n"
      "audio/mpeg=vlc.desktop;Zolta_MP3.desktop;\n"
      "audio/ogg=Zolta_OGG.desktop;\n"
      "\n"
      "[Removed Associations]\n"
      "audio/mpeg=Zolta_MP3.desktop;\n";
  const std::string after =
      "# mine\n"
      "[Default Applications]\n"
      "text/plain=editor.desktop\n"
      "audio/mpeg=Zolta_MP3.desktop;\n"
      "audio/flac=Zolta_FLAC.desktop;\n"
      "\n"
      "[Added Associations]\n"
      "audio/mpeg=Zolta_MP3.desktop;vlc.desktop;\n"
      "audio/flac=Zolta_FLAC.desktop;\n"
      "\n"
      "[Removed Associations]\n"
      "audio/mpeg=Zolta_MP3.desktop;\n";
  EXPECT_EQ(UpdateMimeApps(before, defaults, ours), after);
  EXPECT_EQ(UpdateMimeApps(after, defaults, ours), after) << "applying twice changes nothing";

  const std::string fresh = UpdateMimeApps("", {{"audio/mpeg", "Z.desktop"}}, {});
  EXPECT_EQ(fresh,
            "[Default Applications]\naudio/mpeg=Z.desktop;\n\n"
            "[Added Associations]\naudio/mpeg=Z.desktop;\n");
  EXPECT_EQ(UpdateMimeApps(fresh, {}, {"Z.desktop"}),
            "[Default Applications]\n\n[Added Associations]\n");
}
