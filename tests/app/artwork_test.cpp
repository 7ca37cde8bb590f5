// The window's pictures are drawn from the SVG artwork when the program is
// built; a picture missing from the resources would leave a hole.
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/picture_label.h"
#include "app/ui_style.h"
#include "app/window_style.h"

namespace {

bool HasInk(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) != 0) return true;
  return false;
}

TEST(Artwork, EveryPictureIsThereAtItsSizeAndAtTwice) {
  const struct {
    const char* name;
    QSize size;
  } pictures[] = {
      {"header", {760, 251}}, {"footer", {760, 36}},    {"page", {761, 353}},
      {"dialog", {442, 196}}, {"conn", {25, 25}},       {"noconn", {25, 25}},
      {"check", {13, 13}},    {"combo-down", {9, 6}},   {"spin-up", {8, 5}},
      {"spin-down", {8, 5}},
  };
  for (const auto& picture : pictures) {
    SCOPED_TRACE(picture.name);
    const QString base = QStringLiteral(":/artwork/") + QLatin1String(picture.name);
    const QImage single(base + QStringLiteral(".png"));
    const QImage twice(base + QStringLiteral("@2x.png"));
    EXPECT_EQ(single.size(), picture.size);
    EXPECT_EQ(twice.size(), picture.size * 2);
    EXPECT_TRUE(HasInk(single));
    EXPECT_TRUE(HasInk(twice));
    // On a screen of one device pixel per pixel, the picture as drawn (a
    // pixmap keeps its alpha premultiplied).
    const QPixmap shown = ArtworkPixmap(QLatin1String(picture.name), picture.size);
    EXPECT_EQ(shown.size(), picture.size);
    EXPECT_EQ(shown.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              single.convertToFormat(QImage::Format_ARGB32_Premultiplied));
  }
}

TEST(Artwork, TheStyleSheetNamesOnlyPicturesThatExist) {
  const QRegularExpression url(QStringLiteral("url\\((:/artwork/[^)]+)\\)"));
  int named = 0;
  for (const auto& match : url.globalMatch(MainWindowStyleSheet())) {
    ++named;
    EXPECT_TRUE(QFile::exists(match.captured(1))) << match.captured(1).toStdString();
  }
  EXPECT_GE(named, 4);
}

// The window's large pictures are decoded when first painted, so that the
// window appears sooner; painted or asked for, each is its picture.
TEST(Artwork, TheWindowsPicturesAreDrawnWhenPaintedOrAskedFor) {
  TForm1 form;
  // Nothing has painted the hidden kind-4 page, so its picture waits.
  EXPECT_TRUE(static_cast<QLabel*>(form.img9)->pixmap().isNull());
  const struct {
    ArtworkLabel* label;
    const char* name;
    QSize size;
    bool painted;  // else asked for only
  } pictures[] = {
      {form.img1, "header", {760, 251}, true},
      {form.img2, "footer", {760, 36}, true},
      {form.img4, "page", {761, 353}, true},
      {form.img9, "page", {761, 353}, false},
  };
  for (const auto& picture : pictures) {
    SCOPED_TRACE(picture.label->objectName().toStdString());
    const QImage expected = ArtworkPixmap(QLatin1String(picture.name), picture.size)
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
    if (picture.painted) {
      EXPECT_EQ(picture.label->grab().toImage().convertToFormat(QImage::Format_RGB32), expected);
    }
    EXPECT_EQ(picture.label->pixmap().toImage().convertToFormat(QImage::Format_RGB32), expected);
  }
}

TEST(Artwork, AnUnknownPictureLeavesATransparentAreaOfItsSize) {
  const QPixmap missing = ArtworkPixmap(QStringLiteral("no-such-picture"), {30, 20});
  EXPECT_EQ(missing.size(), QSize(30, 20));
  EXPECT_FALSE(HasInk(missing.toImage()));
}

}  // namespace
