#pragma once

#include <QUrl>
#include <functional>

// The addresses behind the footer and the page badge are build settings. A
// relative one names a page of the user manual: beside the program, or where
// `cmake --install` puts the documentation, seen from the program's folder.
QUrl ResolveWebAddress(const char* address);
QUrl ResolveWebAddressFrom(const char* address, const QString& programDir);

// Opens an address in the default browser; a failure is not reported.
void OpenWebPage(const char* address);

// Tests replace the browser to see what would be opened.
using UrlOpener = std::function<void(const QUrl&)>;
void SetUrlOpener(UrlOpener opener);
