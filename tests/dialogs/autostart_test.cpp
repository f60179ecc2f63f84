/*
 * Tests XdgAutostart, which writes, replaces and removes one desktop entry named
 * ZORVVelmora.desktop in the folder it is given, creating that folder on write and leaving the
 * files alone when a write or remove fails. Other tests check how execArgument quotes a program
 * path for Exec, how desktopEntryText writes TryExec plainly, and how autostartDirectory chooses
 * among XDG_CONFIG_HOME, HOME and the password database. The fixture gives each test a fresh
 * folder from mkdtemp and deletes it afterwards.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Autostart.h"

namespace velmon::dialogs {
namespace {

namespace fs = std::filesystem;

// A missing file reads as an empty string.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class AutostartTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so the string's own buffer is passed.
        std::string tmpl = (fs::temp_directory_path() / "velmon-autostart-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        // Owner permissions are restored first so that a folder left read-only can be removed. The
        // error_code overloads keep teardown from throwing.
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }
    fs::path root_;
};

TEST_F(AutostartTest, EntryIsWrittenReplacedAndRemoved) {
    XdgAutostart entry(root_ / "autostart");  // the folder does not exist yet
    EXPECT_FALSE(entry.present());

    entry.write("/usr/local/bin/velmon");
    ASSERT_TRUE(entry.present());
    EXPECT_EQ(entry.entryPath(), root_ / "autostart" / "ZORVVelmora.desktop");
    EXPECT_EQ(readFile(entry.entryPath()),
              "[Desktop Entry]\nType=Application\nName=Velmon\nTryExec=/usr/local/bin/velmon\n"
              "Exec=/usr/local/bin/velmon\n");

    // A second write replaces the entry in place.
    entry.write("/opt/velmon/velmon");
    EXPECT_EQ(readFile(entry.entryPath()),
              "[Desktop Entry]\nType=Application\nName=Velmon\nTryExec=/opt/velmon/velmon\n"
              "Exec=/opt/velmon/velmon\n");
    // Nothing but the entry is left behind in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "autostart"), fs::directory_iterator{}), 1);

    entry.remove();
    EXPECT_FALSE(entry.present());
    entry.remove();  // removing an absent entry is harmless
    EXPECT_FALSE(entry.present());
}

TEST_F(AutostartTest, AnyContentCountsAsPresent) {
    fs::create_directories(root_ / "autostart");
    std::ofstream(root_ / "autostart" / "ZORVVelmora.desktop") << "not a desktop entry";
    EXPECT_TRUE(XdgAutostart(root_ / "autostart").present());
}

// The path lies below a regular file, so creating it fails. Write, present and remove must all
// fail without touching that file.
TEST_F(AutostartTest, UnwritableFolderChangesNothing) {
    // A folder below a regular file cannot be created, even by root.
    std::ofstream(root_ / "file") << "x";
    XdgAutostart entry(root_ / "file" / "autostart");
    entry.write("/usr/bin/velmon");
    EXPECT_FALSE(entry.present());
    entry.remove();
    EXPECT_EQ(readFile(root_ / "file"), "x");
}

TEST_F(AutostartTest, ReadOnlyFolderKeepsTheOldEntry) {
    // Root ignores the permission bits, so the failed write would succeed.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind root";
    }
    const fs::path dir = root_ / "autostart";
    XdgAutostart entry(dir);
    entry.write("/old/velmon");
    // Read and search only: the entry stays readable, but no file in the folder can be created,
    // replaced or deleted.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    entry.write("/new/velmon");
    entry.remove();
    fs::permissions(dir, fs::perms::owner_all);
    // Both the write and the remove failed, so the old entry is still there and nothing else was
    // added.
    EXPECT_NE(readFile(entry.entryPath()).find("Exec=/old/velmon\n"), std::string::npos);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);
}

struct QuoteCase {
    const char* path;
    const char* exec;
    // Lets the test framework print a failing case by its path.
    friend void PrintTo(const QuoteCase& c, std::ostream* os) { *os << c.path; }
};

class ExecQuoting : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(ExecQuoting, ReservedCharactersAreQuotedAndEscaped) {
    // Cases run from the plain path outward: one with no reserved character stays bare, a blank or
    // a single quote only adds the double quotes, % is doubled without quotes, and a tab becomes
    // \t inside them.
    EXPECT_EQ(execArgument(GetParam().path), GetParam().exec);
}

// Inside the quotes ", `, $ and \ get a backslash; the value's own escape
// rule then doubles every backslash, so a literal one ends up as four.
INSTANTIATE_TEST_SUITE_P(
    Paths, ExecQuoting,
    ::testing::Values(QuoteCase{"/usr/bin/velmon", "/usr/bin/velmon"},
                      QuoteCase{"/home/a b/velmon", "\"/home/a b/velmon\""},
                      QuoteCase{"/x/say \"hi\"/velmon", "\"/x/say \\\\\"hi\\\\\"/velmon\""},
                      QuoteCase{"/x/$HOME/velmon", "\"/x/\\\\$HOME/velmon\""},
                      QuoteCase{"/x/`id`/velmon", "\"/x/\\\\`id\\\\`/velmon\""},
                      QuoteCase{"/x/back\\slash", "\"/x/back\\\\\\\\slash\""},
                      QuoteCase{"/x/it's/velmon", "\"/x/it's/velmon\""},
                      QuoteCase{"/x/100%/velmon", "/x/100%%/velmon"},
                      QuoteCase{"/x/a\tb", "\"/x/a\\tb\""}));

// TryExec is a plain path: no quotes and no %% (those belong to Exec), only
// the value's own escapes; a session that cannot find it skips the entry.
TEST(AutostartEntry, TryExecNamesTheProgramAsItIs) {
    // The same path appears plainly under TryExec, but quoted with %% under Exec.
    EXPECT_NE(desktopEntryText("/home/a b/100%/velmon").find("\nTryExec=/home/a b/100%/velmon\n"
                                                            "Exec=\"/home/a b/100%%/velmon\"\n"),
              std::string::npos);
    EXPECT_NE(desktopEntryText("/x/back\\slash\tv").find("\nTryExec=/x/back\\\\slash\\tv\n"),
              std::string::npos);
}

TEST(AutostartDirectory, FollowsXdgConfigHomeAndFallsBackToHome) {
    // Both variables are saved so the test can restore them at the end.
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string savedConfig = oldConfig != nullptr ? oldConfig : "";
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome != nullptr ? oldHome : "";

    ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(autostartDirectory(), fs::path("/cfg/autostart"));
    ::setenv("HOME", "/home/u", 1);
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(autostartDirectory(), fs::path("/home/u/.config/autostart"));
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    // A relative XDG_CONFIG_HOME is ignored in favour of HOME.
    EXPECT_EQ(autostartDirectory(), fs::path("/home/u/.config/autostart"));
    // No HOME: the home the password database names, never "//.config".
    ::unsetenv("HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    const passwd* pw = ::getpwuid(::getuid());
    ASSERT_NE(pw, nullptr);
    // A password home of "/" stands as empty, so the expected folder is "/.config/autostart" and
    // not "//.config/autostart".
    const std::string home = std::string(pw->pw_dir) == "/" ? "" : pw->pw_dir;
    EXPECT_EQ(autostartDirectory(), fs::path(home + "/.config/autostart"));
    EXPECT_NE(autostartDirectory().string().rfind("//", 0), 0U);

    ::setenv("HOME", savedHome.c_str(), 1);
    // XDG_CONFIG_HOME goes back to unset if it was unset before.
    if (oldConfig != nullptr) {
        ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }
}

}  // namespace
}  // namespace velmon::dialogs
