// The full path both programs show for a file named by the user.
#include "archive_builder.h"
#include "full_path.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ortin {
namespace {

using test::PrintTo;

// Rows are written once in POSIX form; the test passes each through native(), so the same table
// serves both systems.
struct FullPathCase {
    const char* name;
    std::string path;
    std::string full;  // from the current folder /home/u/work
};

// The rows' POSIX form in this system's own: on Windows a rooted path gets the drive
// C: and every separator is a backslash.
std::string native(std::string path, bool separators)
{
#ifdef _WIN32
    // The drive goes in while the leading slash can still be recognised, before the separators
    // change: "/srv/b" becomes "C:/srv/b", then "C:\srv\b". Relative paths get no drive, and the
    // empty test keeps front() off the row with an empty path.
    if (!path.empty() && path.front() == '/')
        path.insert(0, "C:");
    if (separators)
        std::replace(path.begin(), path.end(), '/', '\\');
#else
    (void)separators;
#endif
    return path;
}

// The expected results rest on the folder the test passes in, /home/u/work, not on the process's
// real one, so the rows don't depend on where the test runs.
class FullPathTest : public testing::TestWithParam<FullPathCase> {};

TEST_P(FullPathTest, IsAbsoluteAndLexicallyNormal)
{
    const FullPathCase& c = GetParam();
    // Both inputs keep their forward slashes on Windows and only the expected path gets
    // backslashes, so there FullPath itself has to convert the separators.
    EXPECT_EQ(FullPath(native(c.path, false), native("/home/u/work", false)), native(c.full, true));
}

// A final "." or ".." leaves a trailing separator: "b/c/.." drops c and gives "/home/u/work/b/".
// At the root a ".." has nothing to remove and vanishes.
INSTANTIATE_TEST_SUITE_P(
    Paths, FullPathTest,
    testing::Values(FullPathCase{"absolute", "/srv/site 1/arhiv1.dat", "/srv/site 1/arhiv1.dat"},
                    FullPathCase{"relative", "arhiv1.dat", "/home/u/work/arhiv1.dat"},
                    FullPathCase{"dot_parts_dropped", "./a/./arhiv1.dat", "/home/u/work/a/arhiv1.dat"},
                    FullPathCase{"parent_of_the_current_folder", "../a.dat", "/home/u/a.dat"},
                    FullPathCase{"dotdot_inside_an_absolute_path", "/srv/a/../arhiv1.dat", "/srv/arhiv1.dat"},
                    FullPathCase{"dotdot_above_the_root", "/../../a.dat", "/a.dat"},
                    FullPathCase{"doubled_separators", "/srv//b///arhiv1.dat", "/srv/b/arhiv1.dat"},
                    FullPathCase{"trailing_separator_kept", "/d/nowhere/", "/d/nowhere/"},
                    FullPathCase{"trailing_dot_names_the_folder", "b/.", "/home/u/work/b/"},
                    FullPathCase{"trailing_dotdot_names_the_folder", "b/c/..", "/home/u/work/b/"},
                    FullPathCase{"empty_is_the_current_folder", "", "/home/u/work/"},
                    FullPathCase{"cyrillic", "архивы/../объект 1.dat", "/home/u/work/объект 1.dat"}),
    test::CaseName);

#ifdef _WIN32
TEST(FullPathTest, WindowsFormsOfARoot)
{
    EXPECT_EQ(FullPath("\\a\\b.dat", "D:\\work"), "D:\\a\\b.dat");  // the current folder's drive
    EXPECT_EQ(FullPath("E:/x/../b.dat", "D:\\work"), "E:\\b.dat");
    EXPECT_EQ(FullPath("\\\\server\\share\\a\\..\\b.dat", "D:\\work"), "\\\\server\\share\\b.dat");
    // Server and share together are the root, so ".." can't climb out of the share.
    EXPECT_EQ(FullPath("//server/share/../b.dat", "D:\\work"), "\\\\server\\share\\b.dat");
    EXPECT_EQ(FullPath("a\\..\\b.dat", "\\\\server\\share\\work"), "\\\\server\\share\\work\\b.dat");
    // A rooted path without a drive takes the current folder's whole root, here the share.
    EXPECT_EQ(FullPath("\\b.dat", "\\\\server\\share\\work"), "\\\\server\\share\\b.dat");
}
#endif

}  // namespace
}  // namespace ortin
