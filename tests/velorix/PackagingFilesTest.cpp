// The files an installation adds to the desktop: the document types and the desktop entry describe
// the same types the program's own per-user association registers, and the icon draws.
#include "UFileAssociation.h"

#include "ScreenshotSupport.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace vlx::test {
namespace {

const QString Packaging = QStringLiteral(VLX_SOURCE_DIR "/packaging/");

QByteArray ReadFile(const QString& AName) {
  QFile File(AName);
  EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << AName.toStdString();
  return File.readAll();
}

struct TMimeType {
  QString Comment;
  std::set<QString> Globs;
  bool operator==(const TMimeType&) const = default;
};

// A shared-mime-info package: type -> its comment and glob patterns.
std::map<QString, TMimeType> MimeTypes(const QByteArray& AText) {
  std::map<QString, TMimeType> Types;
  QXmlStreamReader Reader(AText);
  QString Current;
  while (!Reader.atEnd()) {
    if (Reader.readNext() != QXmlStreamReader::StartElement) continue;
    if (Reader.name() == u"mime-info")
      EXPECT_EQ(Reader.namespaceUri(), u"http://www.freedesktop.org/standards/shared-mime-info");
    else if (Reader.name() == u"mime-type") {
      Current = Reader.attributes().value(QStringLiteral("type")).toString();
      EXPECT_EQ(Types.count(Current), 0u) << Current.toStdString();
      Types[Current];
    } else if (Reader.name() == u"comment")
      Types[Current].Comment = Reader.readElementText();
    else if (Reader.name() == u"glob")
      Types[Current].Globs.insert(Reader.attributes().value(QStringLiteral("pattern")).toString());
  }
  EXPECT_FALSE(Reader.hasError()) << Reader.errorString().toStdString();
  return Types;
}

// The keys of the "[Desktop Entry]" group as written (this entry needs no escapes).
std::map<QString, QString> DesktopKeys(const QByteArray& AText) {
  std::map<QString, QString> Keys;
  bool InGroup = false;
  for (const QString& Line : QString::fromUtf8(AText).split(u'\n')) {
    if (Line.startsWith(u'[')) InGroup = Line == u"[Desktop Entry]";
    else if (const qsizetype Eq = Line.indexOf(u'='); InGroup && Eq > 0) Keys[Line.left(Eq)] = Line.mid(Eq + 1);
  }
  return Keys;
}

TEST(PackagingFilesTest, InstalledTypesAreThoseTheProgramRegisters) {
  const QStringList Extensions = DocumentExtensions();
  ASSERT_FALSE(Extensions.isEmpty());
  const auto Installed = MimeTypes(ReadFile(Packaging + "velorix-mime.xml"));
  EXPECT_EQ(Installed, MimeTypes(MimePackageText(Extensions)));
  ASSERT_EQ(Installed.size(), size_t(Extensions.size()));
  for (const QString& Extension : Extensions) {
    SCOPED_TRACE(Extension.toStdString());
    ASSERT_EQ(Installed.count(VlxMimeType(Extension)), 1u);
    EXPECT_EQ(Installed.at(VlxMimeType(Extension)).Globs, std::set<QString>{"*" + Extension});
  }
}

TEST(PackagingFilesTest, InstalledEntryOpensEveryDocumentTypeWithTheProgramOnThePath) {
  auto Keys = DesktopKeys(ReadFile(Packaging + "velorix.desktop"));
  EXPECT_EQ(Keys["Type"], "Application");
  EXPECT_EQ(Keys["Name"], SVlxDesktopEntryName);
  EXPECT_EQ(Keys["Exec"], "velorix %f");
  QStringList Types = Keys["MimeType"].split(u';', Qt::SkipEmptyParts);
  QStringList Expected;
  for (const QString& Extension : DocumentExtensions()) Expected << VlxMimeType(Extension);
  Types.sort();
  Expected.sort();
  EXPECT_EQ(Types, Expected);
  // The icon is looked up by name in the icon theme, where the package puts the drawing.
  EXPECT_TRUE(QFile::exists(Packaging + Keys["Icon"] + ".svg")) << Keys["Icon"].toStdString();
}

TEST(PackagingFilesTest, IconDrawsAtMenuAndDesktopSizes) {
  QSvgRenderer Renderer(Packaging + "velorix.svg");
  ASSERT_TRUE(Renderer.isValid());
  for (const int Size : {16, 48, 256}) {
    SCOPED_TRACE(Size);
    QImage Image(Size, Size, QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::transparent);
    QPainter Painter(&Image);
    Renderer.render(&Painter);
    Painter.end();
    // A rounded tile: clear corners, an opaque middle with a drawing on it.
    EXPECT_EQ(qAlpha(Image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(Image.pixel(Size - 1, Size - 1)), 0);
    EXPECT_EQ(qAlpha(Image.pixel(Size / 2, Size / 2)), 255);
    EXPECT_GT(DistinctColours(Image), Size < 32 ? 8 : 20);
    if (Size == 256) SaveScreenshot(Image, QStringLiteral("icon"));
  }
}

}  // namespace
}  // namespace vlx::test
