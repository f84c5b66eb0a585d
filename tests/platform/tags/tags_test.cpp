// Tag text of file streams: Unicode tags, 8-bit tags in GBK and in Latin-1, WAV's RIFF INFO
// tags, no tags.
#include "platform/tags/Gbk.h"
#include "platform/tags/tags.h"

#include "../bass/Fixtures.h"

#include <gtest/gtest.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string kJay = "\xD6\xDC\xBD\xDC\xC2\xD7";       // 周杰伦 in GBK
const std::string kQilixiang = "\xC6\xDF\xC0\xEF\xCF\xE3";  // 七里香
const std::string kZhang = "\x8F\x88\x8C\x57\xD3\xD1";      // 張學友, GBK's own area

// Cuts to 30 bytes or pads with NULs to 30, the width of an ID3v1 text field.
std::string Field30(const std::string& s) {
  std::string f = s.substr(0, 30);
  f.resize(30, '\0');
  return f;
}

// An ID3v1 tag of raw 8-bit fields.
std::string Id3v1(const std::string& title, const std::string& artist, const std::string& album) {
  // 128 bytes in all: "TAG", 30 each for title, artist and album, a four-character year, a 30-byte
  // comment, and a genre byte of 0xFF.
  return "TAG" + Field30(title) + Field30(artist) + Field30(album) + "2004" +
         Field30("") + std::string(1, '\xFF');
}

// Little-endian, as RIFF stores sizes: 14 gives the bytes 14, 0, 0, 0.
std::string Le32(uint32_t v) {
  return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}

// wav with a LIST chunk of INFO fields (id, raw bytes) appended and the RIFF size set anew.
std::string WithInfo(const std::string& wav,
                     const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string info = "INFO";
  for (const auto& [id, text] : fields) {
    // Each INFO value is stored with a closing NUL, and its size counts that NUL.
    const std::string data = text + '\0';
    info += id + Le32(uint32_t(data.size())) + data;
    // Chunks are padded to an even length, with the pad byte outside the size: "Beta" plus NUL is
    // 5 bytes and gets one pad, while "Plain" plus NUL is 6 and gets none.
    if (data.size() % 2) info += '\0';
  }
  std::string out = wav + "LIST" + Le32(uint32_t(info.size())) + info;
  // Bytes 4 to 7 hold the file length less the 8 bytes of "RIFF" and the size field itself, so
  // they are set again after the LIST chunk is appended.
  out.replace(4, 4, Le32(uint32_t(out.size() - 8)));
  return out;
}

class TagsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    // t.wav is the source every case encodes or copies from, and it carries no tags of its own.
    fixtures::WriteToneWav(dir.file("t.wav"), 440, 0.5);
  }
  void TearDown() override { BASS_Free(); }

  // An MP3 without any tag.
  std::string Mp3(const std::string& name) {
    std::string p = dir.file(name);
    // Writing no ID3v2 tag and mapping no metadata keeps ffmpeg from adding tags, so each test
    // holds only the tags it writes.
    EXPECT_TRUE(fixtures::Encode(dir.file("t.wav"), p,
                                 {"-c:a", "libmp3lame", "-id3v2_version", "0", "-map_metadata", "-1"}));
    return p;
  }
  std::string Read(const std::string& path, const char* fmt) {
    // Each read opens a fresh stream and frees it, so nothing carries over between reads of the
    // same path.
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
  // Fields and literal text mix in one format string.
  EXPECT_EQ(Read(mp3, "%ARTI - %TITL"), "周杰伦 - 七里香");

  ASSERT_TRUE(fixtures::Encode(dir.file("t.wav"), dir.file("u.ogg"), {"-c:a", "libvorbis"}));
  {
    TagLib::Ogg::Vorbis::File f(dir.file("u.ogg").c_str());
    f.tag()->setTitle(TagLib::String("晴天", TagLib::String::UTF8));
    ASSERT_TRUE(f.save());
  }
  // A Vorbis comment in an Ogg file reads the same way.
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
    // A fresh untagged MP3 for each case, with the ID3v1 bytes appended at the end of the file,
    // where that tag lives.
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
      // Each frame is marked Latin-1, but two of them hold GBK bytes. The reader must show those
      // as Chinese while "Sigur Rós" stays Latin-1.
      auto* fr = new TagLib::ID3v2::TextIdentificationFrame(id, TagLib::String::Latin1);
      fr->setText(TagLib::String(TagLib::ByteVector(raw.data(), unsigned(raw.size())),
                                 TagLib::String::Latin1));
      tag->addFrame(fr);
    };
    add("TIT2", kQilixiang);
    add("TPE1", "Sigur R\xF3s");
    add("TALB", kJay + " 2004");
    // Saved as ID3v2.3 with other tags stripped, so only these frames can be read.
    ASSERT_TRUE(f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers,
                       TagLib::ID3v2::v3));
  }
  EXPECT_EQ(Read(mp3, "%TITL"), "七里香");
  EXPECT_EQ(Read(mp3, "%ARTI"), "Sigur Rós");
  EXPECT_EQ(Read(mp3, "%ALBM"), "周杰伦 2004");
}

TEST_F(TagsTest, WavInfoTagIsReadWhenThereIsNoId3v2Tag) {
  struct Case {
    const char* what;
    std::string title, artist, album;  // INAM, IART, IPRD as stored
    std::string wantTitle, wantArtist, wantAlbum;
  };
  const Case cases[] = {
      {"UTF-8", "晴天", "周杰伦", "叶惠美", "晴天", "周杰伦", "叶惠美"},
      {"UTF-8 past the BMP", "\xF0\x9F\x8E\xB5 song", "Café", "", "\xF0\x9F\x8E\xB5 song",
       "Café", ""},
      {"GBK", kQilixiang, kJay, kZhang, "七里香", "周杰伦", "張學友"},
      {"Latin-1", "Caf\xE9", "Beyonc\xE9", "M\xFCller", "Café", "Beyoncé", "Müller"},
      {"title only", "Plain", "", "", "Plain", "", ""},
  };
  const std::string tone = fixtures::ReadBytes(dir.file("t.wav"));
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string wav = dir.file("info-" + std::to_string(n++) + ".wav");
    // INAM is always written, while IART and IPRD are written only when given. An ISFT field in
    // every case must not show up in any of the read fields.
    std::vector<std::pair<std::string, std::string>> fields = {{"INAM", c.title}};
    if (!c.artist.empty()) fields.emplace_back("IART", c.artist);
    if (!c.album.empty()) fields.emplace_back("IPRD", c.album);
    fields.emplace_back("ISFT", "Lavf59.27.100");
    fixtures::WriteBytes(wav, WithInfo(tone, fields));
    EXPECT_EQ(Read(wav, "%TITL"), c.wantTitle);
    EXPECT_EQ(Read(wav, "%ARTI"), c.wantArtist);
    EXPECT_EQ(Read(wav, "%ALBM"), c.wantAlbum);
    // A missing field reads as empty, so "title only" gives " - Plain".
    EXPECT_EQ(Read(wav, "%ARTI - %TITL"), c.wantArtist + " - " + c.wantTitle);
  }

  // As the ffmpeg tool writes them.
  const std::string made = dir.file("made.wav");
  // A WAV whose INFO chunk was written by the ffmpeg tool itself, not by WithInfo.
  ASSERT_TRUE(fixtures::Encode(dir.file("t.wav"), made,
                               {"-metadata", "title=晴天", "-metadata", "artist=周杰伦",
                                "-metadata", "album=叶惠美"}));
  EXPECT_EQ(Read(made, "%ARTI - %TITL / %ALBM"), "周杰伦 - 晴天 / 叶惠美");
}

TEST_F(TagsTest, WavId3v2TagGoesBeforeTheInfoTag) {
  const std::string wav = dir.file("both.wav");
  fixtures::WriteBytes(wav, WithInfo(fixtures::ReadBytes(dir.file("t.wav")),
                                     {{"INAM", "info title"}, {"IART", "info artist"}}));
  {
    TagLib::RIFF::WAV::File f(wav.c_str());
    ASSERT_TRUE(f.hasInfoTag());
    f.ID3v2Tag()->setTitle(TagLib::String("七里香", TagLib::String::UTF8));
    // StripNone keeps the INFO chunk beside the new ID3v2 tag, which the reopening below confirms.
    ASSERT_TRUE(f.save(TagLib::RIFF::WAV::File::ID3v2, TagLib::File::StripNone));
  }
  {
    TagLib::RIFF::WAV::File f(wav.c_str());
    ASSERT_TRUE(f.hasID3v2Tag());
    ASSERT_TRUE(f.hasInfoTag());
  }
  EXPECT_EQ(Read(wav, "%TITL"), "七里香");
  // The artist is empty even though INFO holds one. With an ID3v2 tag present, INFO fields are not
  // used, even for fields the ID3v2 tag lacks.
  EXPECT_EQ(Read(wav, "%ARTI"), "");
}

TEST_F(TagsTest, NoTagNoFileNoStreamGiveEmptyText) {
  std::string mp3 = Mp3("bare.mp3");
  for (const char* f : {"%TITL", "%ARTI", "%ALBM"}) EXPECT_EQ(Read(mp3, f), "");
  for (const char* f : {"%TITL", "%ARTI", "%ALBM"}) EXPECT_EQ(Read(dir.file("t.wav"), f), "");
  // A zero handle, an unknown handle and a null format each give an empty C string.
  EXPECT_STREQ(TAGS_Read(0, "%TITL"), "");
  EXPECT_STREQ(TAGS_Read(987654, "%TITL"), "");
  EXPECT_STREQ(TAGS_Read(0, nullptr), "");
}

// Each stream gives its own file's tags, read once for all its fields: streams read in
// turns, and a stream opened after the file changed gives the new tags.
TEST_F(TagsTest, EachStreamGivesItsOwnFilesTags) {
  const std::string a = dir.file("a.wav"), b = dir.file("b.wav");
  const std::string tone = fixtures::ReadBytes(dir.file("t.wav"));
  fixtures::WriteBytes(a, WithInfo(tone, {{"INAM", "Alpha"}, {"IART", "One"}}));
  fixtures::WriteBytes(b, WithInfo(tone, {{"INAM", "Beta"}, {"IART", "Two"}}));
  const HSTREAM ha = BASS_StreamCreateFile(0, a.c_str(), 0, 0, 0);
  const HSTREAM hb = BASS_StreamCreateFile(0, b.c_str(), 0, 0, 0);
  ASSERT_TRUE(ha && hb);
  EXPECT_STREQ(TAGS_Read(ha, "%TITL"), "Alpha");
  EXPECT_STREQ(TAGS_Read(hb, "%TITL"), "Beta");
  // Reads alternate between the two streams, and each keeps its own file's fields.
  EXPECT_STREQ(TAGS_Read(ha, "%ARTI"), "One");
  EXPECT_STREQ(TAGS_Read(hb, "%ARTI - %TITL"), "Two - Beta");
  BASS_StreamFree(ha);
  fixtures::WriteBytes(a, WithInfo(tone, {{"INAM", "Gamma"}}));
  const HSTREAM again = BASS_StreamCreateFile(0, a.c_str(), 0, 0, 0);
  ASSERT_NE(again, 0u);
  // The rewritten file has no IART, so the part after '|' is empty. "Gamma" shows the new stream
  // read the new file.
  EXPECT_STREQ(TAGS_Read(again, "%TITL|%ARTI"), "Gamma|");
  // The freed stream now gives empty text, not its old tags.
  EXPECT_STREQ(TAGS_Read(ha, "%TITL"), "");
  BASS_StreamFree(again);
  BASS_StreamFree(hb);
}

TEST(GbkDetection, TellsChineseFromLatin1) {
  struct Case { std::string bytes; bool gbk; };
  const Case cases[] = {
      {kJay, true}, {kZhang, true}, {"ABC " + kQilixiang, true},
      {"Caf\xE9", false}, {"M\xFCller", false}, {"\xC5ngstr\xF6m", false}, {"ASCII only", false},
      {"\x81\x30\x81\x30", true},  // four-byte GB18030
      {std::string("\xD6", 1), false},
  };
  // A single high byte on its own is not taken as GBK.
  for (const auto& c : cases) EXPECT_EQ(ztags::LooksLikeGbk(c.bytes), c.gbk) << c.bytes;
}

}  // namespace
