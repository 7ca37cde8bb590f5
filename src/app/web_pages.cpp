#include "app/web_pages.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

#include "build_settings.h"

namespace {
UrlOpener& Opener() {
  static UrlOpener opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
  return opener;
}
}  // namespace

QUrl ResolveWebAddressFrom(const char* address, const QString& programDir) {
  const QUrl url(QString::fromUtf8(address));
  if (!url.isRelative()) return url;
  // The build tree keeps the manual beside the program; an installed program
  // finds it in the documentation folder. Beside it wins, so a copy next to
  // the program is the one opened.
  QString base = QDir::cleanPath(programDir);
  const QString installed = QDir::cleanPath(base + '/' + build_settings::kInstalledDocDir);
  const QString page = url.path();
  if (!QFileInfo::exists(base + '/' + page) && QFileInfo::exists(installed + '/' + page)) {
    base = installed;
  }
  return QUrl::fromLocalFile(base + '/').resolved(url);
}

QUrl ResolveWebAddress(const char* address) {
  return ResolveWebAddressFrom(address, QCoreApplication::applicationDirPath());
}

void OpenWebPage(const char* address) { Opener()(ResolveWebAddress(address)); }

void SetUrlOpener(UrlOpener opener) {
  if (opener) Opener() = std::move(opener);
}
