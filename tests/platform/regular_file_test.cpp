// Only a plain file is opened: a FIFO nobody reads, a device, a folder and,
// when links are not followed, a symbolic link are refused at once and named.
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

// mkdtemp makes a fresh folder. On failure path stays empty, which the test checks before using
// it, and rm -rf removes it afterwards.
struct Folder {
    std::string path;
    Folder() {
        char pattern[] = "/tmp/regular-file-XXXXXX";
        if (::mkdtemp(pattern) != nullptr) path = pattern;
    }
    ~Folder() { static_cast<void>(std::system(("rm -rf '" + path + "'").c_str())); }
};

// A file that cannot be opened reads as an empty string.
std::string contentOf(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(RegularFile, RefusesWhatIsNoPlainFileBeforeWaitingOnIt) {
    Folder dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string file = dir.path + "/file", fifo = dir.path + "/fifo", link = dir.path + "/link";
    std::ofstream(file) << "kept";
    // With no reader, a write-only open of this FIFO would block. The case therefore shows that
    // the refusal comes before any wait.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The link names the plain file, so when it is followed it opens as a plain file.
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
    struct Case {
        const char* name;
        std::string path;
        int flags;
        bool followLinks;
        platform::OpenRefusal refusal;
        const char* said;  // a part of refusalText
    };
    using R = platform::OpenRefusal;
    const Case cases[] = {
        {"a file", file, O_RDONLY, false, R::None, ""},
        {"a FIFO read", fifo, O_RDONLY, true, R::NotRegular, "it is not a plain file (a FIFO)"},
        {"a FIFO nobody reads, written", fifo, O_WRONLY | O_APPEND | O_CREAT, true, R::NotRegular, "(a FIFO)"},
        {"a device", "/dev/null", O_WRONLY | O_TRUNC, true, R::NotRegular, "(a device)"},
        {"a folder written", dir.path, O_WRONLY, true, R::NotRegular, "(a folder)"},
        {"a folder read", dir.path, O_RDONLY, true, R::NotRegular, "(a folder)"},
        {"a link not followed", link, O_WRONLY | O_APPEND, false, R::Link, "a symbolic link, which Velmon does not follow"},
        {"a link followed", link, O_RDONLY, true, R::None, ""},
        {"nothing there", dir.path + "/none", O_RDONLY, false, R::Error, "No such file or directory"},
    };
    // SCOPED_TRACE attaches the case's name to any failure inside the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::RegularFile f = platform::openRegularFile(c.path, c.flags, c.followLinks);
        EXPECT_EQ(f.refusal, c.refusal);
        // ok() must agree with the refusal, true only for R::None.
        EXPECT_EQ(f.ok(), c.refusal == R::None);
        if (f.ok()) {
            // Blocking again, as a plain file's descriptor is.
            EXPECT_EQ(::fcntl(f.fd, F_GETFL) & O_NONBLOCK, 0);
            ::close(f.fd);
        } else {
            // The expected text only has to appear somewhere in refusalText. Printing the whole
            // text shows what was said instead.
            EXPECT_NE(platform::refusalText(c.path, f).find(c.said), std::string::npos) << platform::refusalText(c.path, f);
        }
    }
    // No case changed the file: the link opened with O_APPEND was refused, and the followed link
    // was only read.
    EXPECT_EQ(contentOf(file), "kept");
    // O_TRUNC empties a plain file only once it is known to be one.
    const platform::RegularFile f = platform::openRegularFile(file, O_WRONLY | O_TRUNC, true);
    ASSERT_TRUE(f.ok());
    ::close(f.fd);
    // The same O_TRUNC that was refused on the device now empties the plain file.
    EXPECT_EQ(contentOf(file), "");
}

}  // namespace
