// One writer replaces the settings file, zorv.conf and velmon.prom: the
// options they differ by (the mode, a link, the temporary's name) and what a
// failure leaves behind.
#include "platform/ReplaceFile.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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

}  // namespace
