// Pictures of the windows for people to look at: rendered offscreen into screenshots/ under the build
// folder. A test only checks that a picture shows something.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <set>

namespace vlx::test {

inline QString ScreenshotFile(const QString& AName) {
  QDir().mkpath(QStringLiteral(VLX_SCREENSHOT_DIR));
  return QStringLiteral(VLX_SCREENSHOT_DIR "/") + AName + QStringLiteral(".png");
}

// Blank = one flat colour, or hardly more (no text, no frames).
inline int DistinctColours(const QImage& AImage) {
  std::set<QRgb> Colours;
  for (int Y = 0; Y < AImage.height(); Y += 2)
    for (int X = 0; X < AImage.width(); X += 2) Colours.insert(AImage.pixel(X, Y));
  return int(Colours.size());
}

// Checks that the picture is not blank and saves it as screenshots/<AName>.png.
inline void SaveScreenshot(const QImage& AImage, const QString& AName) {
  ASSERT_FALSE(AImage.isNull()) << AName.toStdString();
  EXPECT_GT(DistinctColours(AImage), 20) << AName.toStdString() << " looks blank";
  EXPECT_TRUE(AImage.save(ScreenshotFile(AName))) << AName.toStdString();
}

// Shows the widget, lets it settle and saves its picture.
inline void Shoot(QWidget& AWidget, const QString& AName) {
  AWidget.show();
  for (int I = 0; I < 5; ++I) QCoreApplication::processEvents();
  SaveScreenshot(AWidget.grab().toImage(), AName);
}

}  // namespace vlx::test
