// build/logo.ico as the build writes it, and the icon tool that writes it.
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <vector>

namespace {

// One directory entry as read from the file: its width and height, with a stored 0 read as 256,
// its bit count, and a copy of the image bytes it points to.
struct IcoEntry {
  int width;
  int height;
  int bits;
  QByteArray payload;
};

// Reads the header and directory by hand; fails the calling test on any inconsistency.
std::vector<IcoEntry> ReadIco(const QByteArray& data) {
  std::vector<IcoEntry> out;
  const auto* p = reinterpret_cast<const uchar*>(data.constData());
  // The header is 6 bytes, and each directory entry takes 16 bytes after it, so a file with 4
  // entries needs at least 6 + 64 = 70 bytes.
  EXPECT_GE(data.size(), 6);
  if (data.size() < 6) return out;
  // The reserved word must be 0, and type 1 marks an icon rather than a cursor.
  EXPECT_EQ(qFromLittleEndian<quint16>(p), 0);
  EXPECT_EQ(qFromLittleEndian<quint16>(p + 2), 1);
  const int count = qFromLittleEndian<quint16>(p + 4);
  EXPECT_GE(data.size(), 6 + 16 * count);
  if (data.size() < 6 + 16 * count) return out;
  for (int i = 0; i < count; ++i) {
    // Entry layout: byte 0 is the width, byte 1 the height, bytes 4–5 the planes, 6–7 the bit
    // count, 8–11 the payload size and 12–15 its offset.
    const uchar* d = p + 6 + 16 * i;
    const quint32 size = qFromLittleEndian<quint32>(d + 8);
    const quint32 offset = qFromLittleEndian<quint32>(d + 12);
    EXPECT_EQ(qFromLittleEndian<quint16>(d + 4), 1);
    // The sum is taken in 64 bits, so a large offset plus a size cannot wrap round and slip past
    // the bound.
    EXPECT_LE(qint64(offset) + size, data.size());
    // An empty result makes ExpectIcon's count check fail instead of reading out of range.
    if (qint64(offset) + size > data.size()) return {};
    // A size byte of 0 stands for 256, so the 256-pixel entry stores 0 and reads back as 256.
    out.push_back({d[0] ? d[0] : 256, d[1] ? d[1] : 256, qFromLittleEndian<quint16>(d + 6),
                   data.mid(offset, size)});
  }
  return out;
}

// Checks the file two ways. The hand parse needs the entries in the given order, each 32-bit, each
// a PNG of that size with alpha. Qt's reader must then see the same count, with each image clear
// at pixel (0,0) and opaque at the centre, for example (128,128) at 256.
void ExpectIcon(const QString& path, const std::vector<int>& sizes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  const std::vector<IcoEntry> entries = ReadIco(f.readAll());
  ASSERT_EQ(entries.size(), sizes.size());
  for (size_t i = 0; i < sizes.size(); ++i) {
    SCOPED_TRACE(sizes[i]);
    EXPECT_EQ(entries[i].width, sizes[i]);
    EXPECT_EQ(entries[i].height, sizes[i]);
    EXPECT_EQ(entries[i].bits, 32);
    QImage png;
    // The payload must decode as PNG, so an entry stored in any other format fails here.
    ASSERT_TRUE(png.loadFromData(entries[i].payload, "PNG"));
    EXPECT_EQ(png.size(), QSize(sizes[i], sizes[i]));
    EXPECT_TRUE(png.hasAlphaChannel());
  }
  // Qt's own icon reader must agree.
  QImageReader reader(path, "ico");
  ASSERT_EQ(reader.imageCount(), int(sizes.size()));
  for (size_t i = 0; i < sizes.size(); ++i) {
    ASSERT_TRUE(reader.jumpToImage(int(i)));
    const QImage img = reader.read();
    ASSERT_FALSE(img.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(img.size(), QSize(sizes[i], sizes[i]));
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0) << "corners of the round mark are clear";
    EXPECT_EQ(qAlpha(img.pixel(sizes[i] / 2, sizes[i] / 2)), 255);
  }
}

// Returns the tool's exit code, or -1 when it runs past 30 s or crashes, so a hung or crashed run
// never matches an expected 0, 1 or 2.
int RunMakeicon(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(ZOLTA_MAKEICON), args);
  if (!p.waitForFinished(30000)) return -1;
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

}  // namespace

TEST(LogoIcon, TheBuildWritesLogoIcoWithFourSizes) {
  // The sizes are listed in the directory order the file must have.
  ExpectIcon(QStringLiteral(ZOLTA_LOGO_ICO), {16, 32, 48, 256});
}

TEST(LogoIcon, TheToolWritesTheSizesAskedFor) {
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("a.ico"));
  // Arguments after the input and output paths are the sizes; a clean run exits 0.
  ASSERT_EQ(RunMakeicon({QStringLiteral(ZOLTA_LOGO_SVG), out, "24", "64"}), 0);
  ExpectIcon(out, {24, 64});
}

// A failing run says so and leaves no file, so the build never ships half an icon.
TEST(LogoIcon, TheToolRefusesBadInputWithoutWritingAFile) {
  QTemporaryDir dir;
  const QString junk = dir.filePath(QStringLiteral("junk.svg"));
  QFile f(junk);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<svg this is not");
  f.close();
  const QString out = dir.filePath(QStringLiteral("out.ico"));
  const QString svg = QStringLiteral(ZOLTA_LOGO_SVG);
  // In this table, argument problems expect exit code 2 and failures to read the picture or write
  // the output expect 1.
  const struct {
    const char* what;
    QStringList args;
    int code;
  } cases[] = {
      {"no output named", {svg}, 2},
      {"a size over 256", {svg, out, "16", "300"}, 2},
      {"a size that is no number", {svg, out, "big"}, 2},
      {"an unreadable picture", {junk, out}, 1},
      {"a picture that is not there", {dir.filePath(QStringLiteral("none.svg")), out}, 1},
      {"an output folder that is not there", {svg, dir.filePath(QStringLiteral("no/x.ico"))}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RunMakeicon(c.args), c.code);
    // Every case shares one output path, so a file left by one case would also fail each later
    // case.
    EXPECT_FALSE(QFile::exists(out));
  }
}
