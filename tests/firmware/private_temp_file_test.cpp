// The temporary file that holds the decrypted firmware for a moment.
#include "firmware/private_temp_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "update_harness.h"

namespace {

namespace fs = std::filesystem;

class PrivateTempFileTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directory(folder); }
  FirmwareFiles files;
  fs::path folder = files.Folder() / "tmp";
};

TEST_F(PrivateTempFileTest, EmptyOwnerOnlyAndInTheTemporaryFolder) {
  ScopedTempFolder scoped(folder);
  const auto temp = PrivateTempFile::Create();
  ASSERT_TRUE(temp);
  EXPECT_EQ(fs::path(temp->Path()).parent_path(), folder);
  EXPECT_TRUE(fs::is_regular_file(temp->Path()));
  EXPECT_EQ(fs::file_size(temp->Path()), 0u);
#if !defined(_WIN32)
  // Windows gives a file in the user's own temporary folder to its owner.
  struct stat info;
  ASSERT_EQ(stat(temp->Path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
#endif
}

TEST_F(PrivateTempFileTest, EveryFileGetsANameOfItsOwn) {
  ScopedTempFolder scoped(folder);
  const auto a = PrivateTempFile::Create();
  const auto b = PrivateTempFile::Create();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->Path(), b->Path());
}

TEST_F(PrivateTempFileTest, RemovedWithWhateverItHolds) {
  ScopedTempFolder scoped(folder);
  std::string path;
  {
    const auto temp = PrivateTempFile::Create();
    ASSERT_TRUE(temp);
    path = temp->Path();
    std::ofstream(path) << "decrypted firmware";
  }
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(PrivateTempFileTest, NoneWhereTheFolderCannotTakeIt) {
  ScopedTempFolder scoped(folder / "missing");
  EXPECT_FALSE(PrivateTempFile::Create());
}

}  // namespace
