/*
 * Checks how files are opened and read, and how two paths are recognised as one file. The open
 * tests make a path of each kind in a temporary folder and expect the same failure in read-only
 * and read-write mode. Further tests read a file in pieces, and open files that are
 * write-protected or, on Windows, locked. The last one compares the identities of a file, a link
 * to it and a copy.
 */
#include "archive_builder.h"
#include "file_access.h"
#include "special_files.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace ortin {
namespace {

using test::TempArchiveFile;

// What opening a path of each kind gives, for both open modes.
struct OpenCase {
    // The name is used twice, as the test's name and as the kind that pathFor looks up, so
    // renaming a row means changing the branch there too.
    const char* name;
    FileFailure expected;
};

class InputFileOpen : public ::testing::TestWithParam<OpenCase> {
protected:
    // The path of each kind, made in the archive file's own temporary folder.
    std::string pathFor(const std::string& kind)
    {
        const auto folder = file_.path().parent_path();
        if (kind == "regular")
            return file_.pathString();
        if (kind == "empty_name")
            return {};
        if (kind == "missing")
            return (folder / "missing.dat").string();
        if (kind == "missing_folder")
            return (folder / "no-folder" / "a.dat").string();
        // A regular file used as if it were a folder. The failure expected is NotFound, the same
        // as for a folder that is missing.
        if (kind == "file_as_folder")
            return (file_.path() / "a.dat").string();
        if (kind == "folder")
            return folder.string();
        if (kind == "device")
            return test::DevicePath();
        // Names not matched above end here and get a pipe, so a new kind needs its own branch
        // before this line.
        pipe_ = std::make_unique<test::NamedPipe>(folder);
        return pipe_->path();
    }

    TempArchiveFile file_{std::vector<std::uint8_t>(100, 7)};
    // Kept in the fixture so that the pipe still exists when the test opens the path returned.
    // Members are destroyed in reverse order, so the pipe goes before file_, in whose folder it
    // was made.
    std::unique_ptr<test::NamedPipe> pipe_;
};

TEST_P(InputFileOpen, GivesTheFailureOfThePathKind)
{
    const std::string path = pathFor(GetParam().name);
    // The path is made once and opened in both modes. Each InputFile ends with its pass of the
    // loop, before the next open.
    for (const OpenMode mode : {OpenMode::ReadOnly, OpenMode::ReadWrite}) {
        const InputFile file = InputFile::open(path, mode);
        EXPECT_EQ(file.failure(), GetParam().expected);
        EXPECT_EQ(file.isOpen(), GetParam().expected == FileFailure::None);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, InputFileOpen,
                         ::testing::Values(OpenCase{"regular", FileFailure::None},
                                           OpenCase{"empty_name", FileFailure::NotFound},
                                           OpenCase{"missing", FileFailure::NotFound},
                                           OpenCase{"missing_folder", FileFailure::NotFound},
                                           OpenCase{"file_as_folder", FileFailure::NotFound},
                                           OpenCase{"folder", FileFailure::IsDirectory},
                                           OpenCase{"device", FileFailure::NotRegular},
                                           OpenCase{"pipe", FileFailure::NotRegular}),
                         test::CaseName);

TEST(InputFile, ReadsInPiecesUpToTheEnd)
{
    // Each byte holds its own index, so a value read tells its place in the file.
    std::vector<std::uint8_t> bytes(100);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i);
    TempArchiveFile source(bytes);
    InputFile file = InputFile::open(source.pathString(), OpenMode::ReadOnly);
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.size(), 100U);

    std::array<std::uint8_t, 64> piece{};
    ASSERT_EQ(file.read(piece), 64U);
    EXPECT_EQ(piece[63], 63);
    // 100 - 64 leaves 36 bytes, so the second read is short and fills only places 0 to 35 of the
    // buffer.
    ASSERT_EQ(file.read(piece), 36U);
    EXPECT_EQ(piece[0], 64);
    EXPECT_EQ(piece[35], 99);
    // A read at the end gives 0 and is no failure: the file stays open.
    EXPECT_EQ(file.read(piece), 0U);
    EXPECT_TRUE(file.isOpen());
}

TEST(InputFile, WriteProtectedFileOpensOnlyForReading)
{
#ifdef _WIN32
    // Wine grants write access by the Unix rights of its user, whom the read-only
    // attribute does not stop when that is root.
    if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr)
        GTEST_SKIP() << "under Wine the read-only attribute is kept by the Unix rights";
#else
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
#endif
    TempArchiveFile source(std::vector<std::uint8_t>(10));
    // This replaces the rights as a whole, leaving the owner only the right to read.
    std::filesystem::permissions(source.path(), std::filesystem::perms::owner_read);
    EXPECT_TRUE(InputFile::open(source.pathString(), OpenMode::ReadOnly).isOpen());
    EXPECT_EQ(InputFile::open(source.pathString(), OpenMode::ReadWrite).failure(), FileFailure::NoPermission);
}

#ifdef _WIN32
// A file another program holds open without sharing it cannot be opened, and says so.
TEST(InputFile, FileLockedByAnotherProgramIsRefused)
{
    TempArchiveFile source(std::vector<std::uint8_t>(10));
    // The 0 after GENERIC_READ is the share mode: no other open succeeds until this handle is
    // closed. Windows checks sharing for each handle, not each process, so the test can play the
    // other program itself.
    const HANDLE locked = CreateFileW(source.path().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    for (const OpenMode mode : {OpenMode::ReadOnly, OpenMode::ReadWrite})
        EXPECT_EQ(InputFile::open(source.pathString(), mode).failure(), FileFailure::NoPermission);
    // Closed before the last check, which then shows that the lock alone caused the refusals.
    CloseHandle(locked);
    EXPECT_TRUE(InputFile::open(source.pathString(), OpenMode::ReadOnly).isOpen());
}
#endif

TEST(IdentityOf, TellsWhetherTwoPathsNameOneFile)
{
    TempArchiveFile source(std::vector<std::uint8_t>(10));
    const auto link = source.path().parent_path() / "link.dat";
#ifdef _WIN32
    // Symbolic links need a privilege there; a hard link is a second path all the same.
    std::filesystem::create_hard_link(source.path(), link);
#else
    std::filesystem::create_symlink(source.path(), link);
#endif
    const auto other = source.path().parent_path() / "other.dat";
    // The copy has the same bytes but is a file of its own, so an identity taken from the content
    // would fail the test.
    std::filesystem::copy_file(source.path(), other);

    // Checked first because two empty results compare equal, and the next line would then pass
    // without any identity being found.
    ASSERT_TRUE(IdentityOf(source.pathString()).has_value());
    EXPECT_EQ(IdentityOf(source.pathString()), IdentityOf(link.string()));
    EXPECT_NE(IdentityOf(source.pathString()), IdentityOf(other.string()));
    EXPECT_FALSE(IdentityOf((source.path().parent_path() / "missing.dat").string()).has_value());
}

}  // namespace
}  // namespace ortin
