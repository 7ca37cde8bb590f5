#include "app/window_icon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <memory>

#include "app/ui_style.h"

QList<int> ProgramIconSizes() { return {16, 22, 24, 32, 48, 64, 128, 256}; }

namespace {

// Drawn at each size when the program is built; the detailed gear turns to
// mush below 32 pixels, so the smaller ones are a plainer gear.
QPixmap IconPicture(int size) {
  return ArtworkPixmap(QStringLiteral("app-icon-%1").arg(size), {size, size});
}

// The icon with every size, each decoded when it is first asked for: a
// window created before the larger sizes are needed does not wait for them.
// Questions other than a picture at one of its sizes go to the whole icon.
class ProgramIconEngine : public QIconEngine {
 public:
  ProgramIconEngine() : whole_(std::make_shared<QIcon>()) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Whole().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    if (IsOwnSize(size, mode, state)) return size;
    return Whole().actualSize(size, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    if (IsOwnSize(size, mode, state)) return IconPicture(size.width());
    return Whole().pixmap(size, 1.0, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override {
    Q_UNUSED(scale);  // size is in device pixels; the caller sets the ratio
    return pixmap(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    if (mode != QIcon::Normal || state != QIcon::Off) return Whole().availableSizes(mode, state);
    QList<QSize> sizes;
    for (const int size : ProgramIconSizes()) sizes.append({size, size});
    return sizes;
  }
  bool isNull() override { return false; }
  QString key() const override { return QStringLiteral("ProgramIconEngine"); }
  QIconEngine* clone() const override { return new ProgramIconEngine(*this); }

 private:
  static bool IsOwnSize(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return mode == QIcon::Normal && state == QIcon::Off && size.width() == size.height() &&
           ProgramIconSizes().contains(size.width());
  }
  QIcon& Whole() {
    if (whole_->isNull())
      for (const int size : ProgramIconSizes()) whole_->addPixmap(IconPicture(size));
    return *whole_;
  }

  std::shared_ptr<QIcon> whole_;  // shared by clones; filled on first use
};

}  // namespace

QIcon ProgramIcon() { return QIcon(new ProgramIconEngine); }

QIcon IconAtStart(const QIcon& icon) {
  QIcon small;
  bool larger = false;
  for (const QSize& size : icon.availableSizes()) {
    if (size.width() <= kLargestIconAtStart && size.height() <= kLargestIconAtStart)
      small.addPixmap(icon.pixmap(size));
    else
      larger = true;
  }
  return larger ? small : QIcon();
}
