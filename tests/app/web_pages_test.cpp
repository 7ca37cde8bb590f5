// The footer and badge open the addresses of the build settings; the default
// ones are pages of the manual beside the program.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/picture_label.h"
#include "app/web_pages.h"
#include "build_settings.h"

namespace {

// The part before the hash resolves against the folder of the running program, and the part after
// it survives as the URL fragment.
TEST(WebPages, RelativeAddressNamesTheManualBesideTheProgram) {
  const QUrl url = ResolveWebAddress("manual.html#commands");
  EXPECT_TRUE(url.isLocalFile());
  EXPECT_EQ(url.toLocalFile(), QCoreApplication::applicationDirPath() + "/manual.html");
  EXPECT_EQ(url.fragment(), "commands");
}

// An installed program lives in <prefix>/bin and its manual in the
// documentation folder; the build tree keeps the manual beside the program.
struct ManualLayoutCase {
  // Becomes the suffix of the instantiated test's name through the lambda given to
  // INSTANTIATE_TEST_SUITE_P.
  const char* name;
  // When set, an empty manual.html is created in the temporary bin folder.
  bool besideProgram;
  // When set, an empty manual.html is created in the documentation folder derived from bin.
  bool inDocFolder;
  // Chooses which of the two folders the resolved local path must name.
  bool expectDocFolder;
};

class ManualLayout : public ::testing::TestWithParam<ManualLayoutCase> {};

// ResolveWebAddressFrom takes the program folder as an argument, so a temporary prefix can play
// the installed or build layout.
TEST_P(ManualLayout, RelativeAddressFindsTheManual) {
  const ManualLayoutCase& c = GetParam();
  QTemporaryDir prefix;
  ASSERT_TRUE(prefix.isValid());
  const QString bin = prefix.filePath("bin");
  // cleanPath folds any . or .. segments of the setting, so the expected path has a single
  // spelling to compare against.
  const QString doc = QDir::cleanPath(bin + '/' + build_settings::kInstalledDocDir);
  ASSERT_TRUE(QDir().mkpath(bin));
  ASSERT_TRUE(QDir().mkpath(doc));
  // Opening for writing creates the file empty; f closes it when it goes out of scope, and the
  // lambda reports whether the open succeeded.
  auto touch = [](const QString& path) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly);
  };
  if (c.besideProgram) {
    ASSERT_TRUE(touch(bin + "/manual.html"));
  }
  if (c.inDocFolder) {
    ASSERT_TRUE(touch(doc + "/manual.html"));
  }

  const QUrl url = ResolveWebAddressFrom("manual.html#messages", bin);
  EXPECT_TRUE(url.isLocalFile());
  // With both copies present the one beside the program is named; with neither, that same path is
  // still named.
  EXPECT_EQ(url.toLocalFile(), (c.expectDocFolder ? doc : bin) + "/manual.html");
  EXPECT_EQ(url.fragment(), "messages");
}

INSTANTIATE_TEST_SUITE_P(
    WebPages, ManualLayout,
    ::testing::Values(ManualLayoutCase{"BuildTree", true, false, false},
                      ManualLayoutCase{"Installed", false, true, true},
                      ManualLayoutCase{"CopyBesideTheProgramWins", true, true, false},
                      ManualLayoutCase{"NoManualNamesTheOneBesideTheProgram", false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// An address that already carries a scheme passes through unchanged.
TEST(WebPages, AbsoluteAddressIsKept) {
  EXPECT_EQ(ResolveWebAddress("https://example.org/servo"), QUrl("https://example.org/servo"));
}

TEST(WebPages, ClickAreasOpenTheirAddresses) {
  std::vector<QUrl> opened;
  // The opener is replaced, so each click appends its URL to opened rather than going to the
  // default opener.
  SetUrlOpener([&opened](const QUrl& url) { opened.push_back(url); });
  TForm1 form;
  form.show();
  QTest::mouseClick(form.Image1, Qt::LeftButton);
  QTest::mouseClick(form.img7, Qt::LeftButton);
  QTest::mouseClick(form.img8, Qt::LeftButton);
  // Each click adds exactly one URL, so indexes 0 to 2 follow the click order Image1, img7, img8.
  ASSERT_EQ(opened.size(), 3u);
  // The expected values go through ResolveWebAddress as well, so the test holds whether a setting
  // is relative or absolute.
  EXPECT_EQ(opened[0], ResolveWebAddress(build_settings::kWebSiteUrl));
  EXPECT_EQ(opened[1], ResolveWebAddress(build_settings::kWebSiteUrl2));
  EXPECT_EQ(opened[2], ResolveWebAddress(build_settings::kSocialUrl));
}

}  // namespace
