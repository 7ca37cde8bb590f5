// The temporary file that holds the decrypted firmware for a moment.
#include "firmware/private_temp_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#if defined(_WIN32)
#include <windows.h>
#include <aclapi.h>

#include "cipher/shared_file.h"
#endif

#include "update_harness.h"

namespace {

namespace fs = std::filesystem;

// Each test points the temporary folder at "tmp" through ScopedTempFolder, so Create puts its
// files where the test can check them.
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
  // The file exists before anything is written to it and starts with no bytes.
  EXPECT_EQ(fs::file_size(temp->Path()), 0u);
#if defined(_WIN32)
  // Nobody but the user may open it (Wine adds the system's own account,
  // which every file has there).
  HANDLE file = CreateFileW(Utf8Path(temp->Path()).c_str(), READ_CONTROL,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  // Opened only with READ_CONTROL, enough to read its access list, and with every share mode, so
  // the handle the temp file keeps open does not block this open.
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  PACL acl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(GetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                            &acl, nullptr, &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  CloseHandle(file);
  ASSERT_NE(acl, nullptr);
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  // Room for the TOKEN_USER header and the SID that follows it; GetTokenInformation fails if it
  // does not fit.
  unsigned char user[256];
  DWORD size = sizeof user;
  ASSERT_TRUE(GetTokenInformation(token, TokenUser, user, size, &size));
  CloseHandle(token);
  const PSID self = reinterpret_cast<TOKEN_USER*>(user)->User.Sid;
  bool userAllowed = false;
  // Deny entries are skipped; each allow entry must be the current user or LocalSystem, and at
  // least one must be the user.
  for (DWORD i = 0; i < acl->AceCount; ++i) {
    void* ace = nullptr;
    ASSERT_TRUE(GetAce(acl, i, &ace));
    if (static_cast<ACE_HEADER*>(ace)->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    const PSID sid = &static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart;
    userAllowed = userAllowed || EqualSid(sid, self);
    EXPECT_TRUE(EqualSid(sid, self) || IsWellKnownSid(sid, WinLocalSystemSid)) << "entry " << i;
  }
  EXPECT_TRUE(userAllowed);
  // The access list points into this descriptor, so it is freed once the loop is done with it.
  LocalFree(descriptor);
#else
  struct stat info;
  ASSERT_EQ(stat(temp->Path().c_str(), &info), 0);
  // Only the permission bits are compared: read and write for the owner, nothing for group or
  // others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
#endif
}

// Both files are alive at once, so a name reused between two Creates would show here.
TEST_F(PrivateTempFileTest, EveryFileGetsANameOfItsOwn) {
  ScopedTempFolder scoped(folder);
  const auto a = PrivateTempFile::Create();
  const auto b = PrivateTempFile::Create();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->Path(), b->Path());
}

// Leaving the inner scope destroys the file object, which must delete the file even though it is
// no longer empty.
TEST_F(PrivateTempFileTest, RemovedWithWhateverItHolds) {
  ScopedTempFolder scoped(folder);
  std::string path;
  {
    const auto temp = PrivateTempFile::Create();
    ASSERT_TRUE(temp);
    path = temp->Path();
    // As the cipher writes it; on Windows only an open that shares deleting
    // may join the file's own handle.
#if defined(_WIN32)
    std::FILE* out = OpenSharedFile(path.c_str(), "wb");
#else
    std::FILE* out = std::fopen(path.c_str(), "wb");
#endif
    ASSERT_NE(out, nullptr);
    EXPECT_GE(std::fputs("decrypted firmware", out), 0);
    ASSERT_EQ(std::fclose(out), 0);
    // "decrypted firmware" is 18 characters, and fputs writes no terminator.
    EXPECT_EQ(fs::file_size(path), 18u);
  }
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(fs::is_empty(folder));
}

// A folder that does not exist gives an empty result rather than a file somewhere else.
TEST_F(PrivateTempFileTest, NoneWhereTheFolderCannotTakeIt) {
  ScopedTempFolder scoped(folder / "missing");
  EXPECT_FALSE(PrivateTempFile::Create());
}

}  // namespace
