// Tag text of file streams: Unicode tags, 8-bit tags in GBK and in Latin-1, no tags.
#include "platform/tags/Gbk.h"
#include "platform/tags/tags.h"

#include "../bass/Fixtures.h"

#include <gtest/gtest.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <cstdlib>
#include <string>

namespace {

const std::string kJay = "\xD6\xDC\xBD\xDC\xC2\xD7";       // 周杰伦 in GBK
const std::string kQilixiang = "\xC6\xDF\xC0\xEF\xCF\xE3";  // 七里香
const std::string kZhang = "\x8F\x88\x8C\x57\xD3\xD1";      // 張學友, GBK's own area

std::string Field30(const std::string& s) {
  std::string f = s.substr(0, 30);
  f.resize(30, '\0');
  return f;
}

// An ID3v1 tag of raw 8-bit fields.
std::string Id3v1(const std::string& title, const std::string& artist, const std::string& album) {
  return "TAG" + Field30(title) + Field30(artist) + Field30(album) + "2004" +
         Field30("") + std::string(1, '\xFF');
}

class TagsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    fixtures::WriteToneWav(dir.file("t.wav"), 440, 0.5);
  }
  void TearDown() override { BASS_Free(); }

  // An MP3 without any tag.
  std::string Mp3(const std::string& name) {
    std::string p = dir.file(name);
    EXPECT_TRUE(fixtures::Encode(dir.file("t.wav"), p,
                                 {"-c:a", "libmp3lame", "-id3v2_version", "0", "-map_metadata", "-1"}));
    return p;
  }
  std::string Read(const std::string& path, const char* fmt) {
    HSTREAM h = BASS_StreamCreateFile(0, path.c_str(), 0, 0, 0);
    EXPECT_NE(h, 0u) << BASS_ErrorGetCode();
    std::string r = TAGS_Read(h, fmt);
    BASS_StreamFree(h);
    return r;
  }

  fixtures::TempDir dir;
};

TEST_F(TagsTest, UnicodeTagsReadAsUtf8) {
  std::string mp3 = Mp3("u.mp3");
  {
    TagLib::MPEG::File f(mp3.c_str());
    auto* tag = f.ID3v2Tag(true);
    tag->setTitle(TagLib::String("七里香", TagLib::String::UTF8));
    tag->setArtist(TagLib::String("周杰伦", TagLib::String::UTF8));
    tag->setAlbum(TagLib::String("Café 范特西", TagLib::String::UTF8));
    ASSERT_TRUE(f.save());
  }
  EXPECT_EQ(Read(mp3, "%TITL"), "七里香");
  EXPECT_EQ(Read(mp3, "%ARTI"), "周杰伦");
  EXPECT_EQ(Read(mp3, "%ALBM"), "Café 范特西");
  EXPECT_EQ(Read(mp3, "%ARTI - %TITL"), "周杰伦 - 七里香");

  ASSERT_TRUE(fixtures::Encode(dir.file("t.wav"), dir.file("u.ogg"), {"-c:a", "libvorbis"}));
  {
    TagLib::Ogg::Vorbis::File f(dir.file("u.ogg").c_str());
    f.tag()->setTitle(TagLib::String("晴天", TagLib::String::UTF8));
    ASSERT_TRUE(f.save());
  }
  EXPECT_EQ(Read(dir.file("u.ogg"), "%TITL"), "晴天");
}

TEST_F(TagsTest, Id3v1InGbkReadsAsChineseAndLatin1StaysLatin1) {
  struct Case { std::string title, artist, album, wantTitle, wantArtist, wantAlbum; };
  const Case cases[] = {
      {kQilixiang, kJay, kZhang, "七里香", "周杰伦", "張學友"},
      {"Caf\xE9", "Beyonc\xE9 Knowles", "M\xFCller & S\xF8ren", "Café", "Beyoncé Knowles",
       "Müller & Søren"},
      {"Plain", "ASCII", "", "Plain", "ASCII", ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wantTitle);
    std::string mp3 = Mp3("v1-" + std::to_string(n++) + ".mp3");
    std::string bytes = fixtures::ReadBytes(mp3) + Id3v1(c.title, c.artist, c.album);
    fixtures::WriteBytes(mp3, bytes);
    EXPECT_EQ(Read(mp3, "%TITL"), c.wantTitle);
    EXPECT_EQ(Read(mp3, "%ARTI"), c.wantArtist);
    EXPECT_EQ(Read(mp3, "%ALBM"), c.wantAlbum);
  }
}

TEST_F(TagsTest, Id3v2Latin1FramesInGbk) {
  std::string mp3 = Mp3("v2.mp3");
  {
    TagLib::MPEG::File f(mp3.c_str());
    auto* tag = f.ID3v2Tag(true);
    auto add = [&](const char* id, const std::string& raw) {
      auto* fr = new TagLib::ID3v2::TextIdentificationFrame(id, TagLib::String::Latin1);
      fr->setText(TagLib::String(TagLib::ByteVector(raw.data(), unsigned(raw.size())),
                                 TagLib::String::Latin1));
      tag->addFrame(fr);
    };
    add("TIT2", kQilixiang);
    add("TPE1", "Sigur R\xF3s");
    add("TALB", kJay + " 2004");
    ASSERT_TRUE(f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers,
                       TagLib::ID3v2::v3));
  }
  EXPECT_EQ(Read(mp3, "%TITL"), "七里香");
  EXPECT_EQ(Read(mp3, "%ARTI"), "Sigur Rós");
  EXPECT_EQ(Read(mp3, "%ALBM"), "周杰伦 2004");
}

TEST_F(TagsTest, NoTagNoFileNoStreamGiveEmptyText) {
  std::string mp3 = Mp3("bare.mp3");
  for (const char* f : {"%TITL", "%ARTI", "%ALBM"}) EXPECT_EQ(Read(mp3, f), "");
  EXPECT_STREQ(TAGS_Read(0, "%TITL"), "");
  EXPECT_STREQ(TAGS_Read(987654, "%TITL"), "");
  EXPECT_STREQ(TAGS_Read(0, nullptr), "");
}

TEST(GbkDetection, TellsChineseFromLatin1) {
  struct Case { std::string bytes; bool gbk; };
  const Case cases[] = {
      {kJay, true}, {kZhang, true}, {"ABC " + kQilixiang, true},
      {"Caf\xE9", false}, {"M\xFCller", false}, {"\xC5ngstr\xF6m", false}, {"ASCII only", false},
      {"\x81\x30\x81\x30", true},  // four-byte GB18030
      {std::string("\xD6", 1), false},
  };
  for (const auto& c : cases) EXPECT_EQ(ztags::LooksLikeGbk(c.bytes), c.gbk) << c.bytes;
}

}  // namespace
