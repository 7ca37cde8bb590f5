#include "app/web_pages.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>

namespace {
UrlOpener& Opener() {
  static UrlOpener opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
  return opener;
}
}  // namespace

QUrl ResolveWebAddress(const char* address) {
  const QUrl url(QString::fromUtf8(address));
  if (!url.isRelative()) return url;
  const QUrl base = QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + QDir::separator());
  return base.resolved(url);
}

void OpenWebPage(const char* address) { Opener()(ResolveWebAddress(address)); }

void SetUrlOpener(UrlOpener opener) {
  if (opener) Opener() = std::move(opener);
}
