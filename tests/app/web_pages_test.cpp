// The footer and badge open the addresses of the build settings; the default
// ones are pages of the manual beside the program.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <vector>

#include "app/main_window.h"
#include "app/picture_label.h"
#include "app/web_pages.h"
#include "build_settings.h"

namespace {

TEST(WebPages, RelativeAddressNamesTheManualBesideTheProgram) {
  const QUrl url = ResolveWebAddress("manual.html#commands");
  EXPECT_TRUE(url.isLocalFile());
  EXPECT_EQ(url.toLocalFile(), QCoreApplication::applicationDirPath() + "/manual.html");
  EXPECT_EQ(url.fragment(), "commands");
}

TEST(WebPages, AbsoluteAddressIsKept) {
  EXPECT_EQ(ResolveWebAddress("https://example.org/servo"), QUrl("https://example.org/servo"));
}

TEST(WebPages, ClickAreasOpenTheirAddresses) {
  std::vector<QUrl> opened;
  SetUrlOpener([&opened](const QUrl& url) { opened.push_back(url); });
  TForm1 form;
  form.show();
  QTest::mouseClick(form.Image1, Qt::LeftButton);
  QTest::mouseClick(form.img7, Qt::LeftButton);
  QTest::mouseClick(form.img8, Qt::LeftButton);
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[0], ResolveWebAddress(build_settings::kWebSiteUrl));
  EXPECT_EQ(opened[1], ResolveWebAddress(build_settings::kWebSiteUrl2));
  EXPECT_EQ(opened[2], ResolveWebAddress(build_settings::kSocialUrl));
}

}  // namespace
