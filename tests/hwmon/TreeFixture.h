// A test on a fake tree of make_tree.sh (named by ZORV_TREES): a private mount
// namespace with a tmpfs over /sys/class, and a work folder of its own.
#pragma once

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace hwmon_test {

inline std::string script() {
    const char* s = std::getenv("ZORV_TREES");
    return s ? s : "";
}

// What a shell command prints, standard error included.
inline std::string run(const std::string& cmd, int* status = nullptr) {
    std::string out;
    if (FILE* p = ::popen((cmd + " 2>&1").c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        const int rc = ::pclose(p);
        if (status) *status = rc;
    }
    return out;
}

class TreeFixture : public testing::Test {
protected:
    // tag names the tmpfs and the work folder, so that a leftover tells whose it is.
    explicit TreeFixture(std::string tag) : tag_(std::move(tag)) {}

    void SetUp() override {
        ASSERT_FALSE(script().empty()) << "ZORV_TREES names make_tree.sh";
        if (unshare(CLONE_NEWNS) != 0) {
            if (errno == EPERM) GTEST_SKIP() << "unshare(CLONE_NEWNS) is not permitted here (needs root)";
            FAIL() << "unshare: " << std::strerror(errno);
        }
        ASSERT_EQ(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << std::strerror(errno);
        ASSERT_EQ(mount(("zorv" + tag_).c_str(), "/sys/class", "tmpfs", 0, nullptr), 0) << std::strerror(errno);
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        work = std::filesystem::temp_directory_path() / ("zorv-" + tag_ + "-" + std::to_string(getpid()) + "-" + name);
        std::filesystem::remove_all(work);
        std::filesystem::create_directories(work);
        setenv("ZORV_SOURCE", "hwmon", 1);
        setenv("XDG_CONFIG_HOME", (work / "xdg").c_str(), 1);
    }
    void TearDown() override {
        if (!work.empty()) std::filesystem::remove_all(work);
    }

    void makeTree(const std::string& machine) {
        int status = -1;
        const std::string out =
            run(script() + " " + machine + " /sys/class " + (work / "sensors.conf").string(), &status);
        ASSERT_EQ(status, 0) << out;
        setenv("ZORV_SENSORS_CONF", (work / "sensors.conf").c_str(), 1);
    }

    static void put(const std::filesystem::path& p, const std::string& text) {
        std::ofstream out(p);
        out << text << "\n";
        ASSERT_TRUE(out.good()) << p;
    }

    std::filesystem::path work;

private:
    std::string tag_;
};

}  // namespace hwmon_test
