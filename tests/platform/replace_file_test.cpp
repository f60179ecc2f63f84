// One writer replaces the settings file, zorv.conf and velmon.prom: the
// options they differ by (the mode, a link, the temporary's name) and what a
// failure leaves behind.
#include "platform/ReplaceFile.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FileSizeLimit.h"

namespace {

class ReplaceFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/replace-file-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        for (const std::string& name : names()) ::unlink((dir + "/" + name).c_str());
        ::rmdir(dir.c_str());
    }
    std::string at(const char* name) const { return dir + "/" + name; }
    static std::string read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static unsigned modeOf(const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777U) : 0U;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        if (DIR* d = ::opendir(dir.c_str())) {
            while (const dirent* e = ::readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.emplace_back(e->d_name);
            ::closedir(d);
        }
        return out;
    }
    std::string dir;
};

TEST_F(ReplaceFileTest, ModeKeptOrSetAndALinkFollowedOrReplaced) {
    const std::string file = at("Velmon.ini"), link = at("link.ini");
    std::ofstream(file) << "old";
    ::chmod(file.c_str(), 0600);
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);

    EXPECT_FALSE(platform::replaceFile(link, "new"));
    EXPECT_EQ(read(file), "new") << "the file the link names";
    EXPECT_EQ(modeOf(file), 0600U) << "its mode kept";
    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays";

    platform::ReplaceOptions options;
    options.mode = 0644;
    options.followLink = false;
    options.sync = false;
    EXPECT_FALSE(platform::replaceFile(link, "own", options));
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_FALSE(S_ISLNK(st.st_mode)) << "the link itself replaced";
    EXPECT_EQ(read(link), "own");
    EXPECT_EQ(modeOf(link), 0644U);
    EXPECT_EQ(read(file), "new");

    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_FALSE(platform::replaceFile(at("fresh"), ""));
    EXPECT_EQ(modeOf(at("fresh")), 0644U & ~static_cast<unsigned>(mask)) << "a new file";
    EXPECT_EQ(names().size(), 3U) << "no temporary left";
}

TEST_F(ReplaceFileTest, TheTemporaryGetsTheNameAskedFor) {
    EXPECT_EQ(platform::defaultTemporaryPrefix(at("zorv.conf")), at("zorv.conf.saving-"));
    platform::ReplaceOptions options;
    options.temporaryPrefix = at(".velmon.prom.");
    EXPECT_FALSE(platform::replaceFile(at("velmon.prom"), "x", options));
    EXPECT_EQ(names(), std::vector<std::string>{"velmon.prom"});
    // A temporary that cannot be made: the prefix names a folder that is not there.
    options.temporaryPrefix = at("missing/.velmon.prom.");
    const auto failed = platform::replaceFile(at("velmon.prom"), "x", options);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->step, platform::ReplaceStep::Create);
    EXPECT_EQ(failed->error, ENOENT);
}

TEST_F(ReplaceFileTest, ARenameThatFailsLeavesTheOldAndNoTemporary) {
    // A folder where the file should be: the rename cannot put a file there.
    const std::string target = at("zorv.conf");
    ASSERT_EQ(::mkdir(target.c_str(), 0755), 0);
    const auto failed = platform::replaceFile(target, "text");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->step, platform::ReplaceStep::Rename);
    EXPECT_EQ(names(), std::vector<std::string>{"zorv.conf"});
    ::rmdir(target.c_str());
}

TEST_F(ReplaceFileTest, AFolderThatCannotBeWrittenLeavesTheOldFile) {
    const std::string file = at("Velmon.ini");
    std::ofstream(file) << "old";
    // sysfs takes no new file from anyone, root included, so the temporary
    // beside it cannot be made whoever runs this.
    platform::ReplaceOptions options;
    options.temporaryPrefix = "/sys/velmon-replace-test.";
    auto failed = platform::replaceFile(file, "new", options);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->step, platform::ReplaceStep::Create);
    EXPECT_TRUE(failed->error == EACCES || failed->error == EROFS) << std::strerror(failed->error);
    EXPECT_EQ(read(file), "old");

    // The file's own folder made read-only, which binds everyone but root.
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
        failed = platform::replaceFile(file, "new");
        ::chmod(dir.c_str(), 0755);
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->step, platform::ReplaceStep::Create);
        EXPECT_EQ(read(file), "old");
    }
    EXPECT_EQ(names(), std::vector<std::string>{"Velmon.ini"});
}

// A full disk, made with a file size limit: the write stops part-way.
TEST_F(ReplaceFileTest, AWriteThatFailsLeavesTheOldFileAndNoTemporary) {
    const std::string file = at("velmon.history");
    std::ofstream(file) << "old";
    std::optional<platform::ReplaceFailure> failed;
    {
        const velmon::test::FileSizeLimit full(4096);
        ASSERT_TRUE(full.ok());
        failed = platform::replaceFile(file, std::string(10000, 'x'));
    }
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->step, platform::ReplaceStep::Write);
    EXPECT_EQ(failed->error, EFBIG);
    EXPECT_EQ(read(file), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"velmon.history"});
}

TEST_F(ReplaceFileTest, ARenameOntoAnotherDiskLeavesTheOldFileAndNoTemporary) {
    // The temporary on another file system: the new text is written whole,
    // but the rename cannot cross over, as it cannot when a disk is swapped
    // under the folder.
    const std::string file = at("zorv.conf");
    std::ofstream(file) << "old";
    struct stat here {}, shm {};
    ASSERT_EQ(::stat(dir.c_str(), &here), 0);
    ASSERT_EQ(::stat("/dev/shm", &shm), 0);
    if (here.st_dev == shm.st_dev) GTEST_SKIP() << "/dev/shm is on the same file system as " << dir;
    platform::ReplaceOptions options;
    options.temporaryPrefix = "/dev/shm/velmon-replace-test-" + std::to_string(::getpid()) + ".";
    const auto failed = platform::replaceFile(file, "new", options);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->step, platform::ReplaceStep::Rename);
    EXPECT_EQ(failed->error, EXDEV);
    EXPECT_EQ(read(file), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"zorv.conf"});
    bool left = false;
    if (DIR* d = ::opendir("/dev/shm")) {
        const std::string prefix = options.temporaryPrefix.substr(std::string("/dev/shm/").size());
        while (const dirent* e = ::readdir(d)) left = left || std::string(e->d_name).rfind(prefix, 0) == 0;
        ::closedir(d);
    }
    EXPECT_FALSE(left) << "a temporary left in /dev/shm";
}

}  // namespace
