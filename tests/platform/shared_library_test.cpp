// The one loader of shared libraries: which copy it takes, what it says when
// a library or a name is missing, and when it lets a library go.
#include "platform/SharedLibrary.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace {

using platform::LibrarySearch;
using platform::SharedLibrary;

// Both probe folders hold a file of this name. The tests tell the two copies apart only by what
// velmonProbeCopy returns: 1 from folder A's copy and 2 from folder B's.
constexpr const char* kProbe = "libvelmon-probe.so";
using CopyFn = int (*)();

// An unset variable gives an empty folder, so SetUp checks "/" + kProbe instead, and its assertion
// prints the empty folder.
std::string probeFolder(const char* variable) {
    const char* dir = std::getenv(variable);
    return dir != nullptr ? dir : "";
}

// True while the library at path is mapped in this process.
bool mapped(const std::string& path) {
    // With RTLD_NOLOAD, dlopen returns a handle only for a library that is already mapped and
    // never maps one itself. The handle still counts as a reference, which is why a found handle
    // is closed again at once.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    ::dlclose(handle);
    return true;
}

class SharedLibraryTest : public ::testing::Test {
protected:
    // A fatal assertion here ends SetUp, and gtest then skips the test body, so no test runs
    // without both probe copies.
    void SetUp() override {
        folderA = probeFolder("PLATFORM_PROBE_A");
        folderB = probeFolder("PLATFORM_PROBE_B");
        ASSERT_TRUE(std::filesystem::exists(folderA + "/" + kProbe)) << folderA;
        ASSERT_TRUE(std::filesystem::exists(folderB + "/" + kProbe)) << folderB;
    }
    std::string folderA, folderB;
};

TEST_F(SharedLibraryTest, TheFolderGivenIsLookedInFirst) {
    // Neither object is loaded before function() is called, so each look-up must load its library
    // on demand. Copy 1 from a and copy 2 from b show that each object takes the copy in its own
    // folder.
    SharedLibrary a(kProbe, folderA), b(kProbe, folderB, LibrarySearch::FolderOnly);
    const auto copyA = a.function<CopyFn>("velmonProbeCopy");
    const auto copyB = b.function<CopyFn>("velmonProbeCopy");
    ASSERT_NE(copyA, nullptr) << a.error();
    ASSERT_NE(copyB, nullptr) << b.error();
    EXPECT_EQ(copyA(), 1);
    EXPECT_EQ(copyB(), 2);
    EXPECT_TRUE(a.error().empty());
}

TEST_F(SharedLibraryTest, WithoutTheLibraryInTheFolderTheLoaderSearches) {
    // The C library is in the loader's folders, never in this one.
    SharedLibrary searched("libc.so.6", folderA);
    // Without FolderOnly, a library missing from the folder is found through the loader's own
    // search.
    EXPECT_TRUE(searched.load()) << searched.error();
    EXPECT_NE(searched.symbol("strlen"), nullptr);

    SharedLibrary only("libc.so.6", folderA, LibrarySearch::FolderOnly);
    EXPECT_FALSE(only.load());
    EXPECT_EQ(only.symbol("strlen"), nullptr);
    // The error names the full path tried in the folder, not just the bare file name.
    EXPECT_NE(only.error().find(folderA + "/libc.so.6"), std::string::npos) << only.error();

    // An empty folder with FolderOnly leaves nowhere to look, and the failure must still come with
    // a reason.
    SharedLibrary nowhere(kProbe, "", LibrarySearch::FolderOnly);
    EXPECT_FALSE(nowhere.load());
    EXPECT_FALSE(nowhere.error().empty());
}

TEST_F(SharedLibraryTest, AMissingLibraryIsSaidAndLookedForOnce) {
    // The folder is removed first so that a leftover probe from an earlier run cannot make the
    // first load succeed.
    const std::filesystem::path folder = std::filesystem::path(folderA).parent_path() / "probe-late";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    SharedLibrary late(kProbe, folder.string(), LibrarySearch::FolderOnly);
    EXPECT_FALSE(late.load());
    EXPECT_NE(late.error().find(kProbe), std::string::npos) << late.error();
    EXPECT_EQ(late.function<CopyFn>("velmonProbeCopy"), nullptr);
    EXPECT_FALSE(late.error().empty()) << "a look-up in a missing library keeps saying why";

    // Appearing afterwards changes nothing for this object: the first answer stands.
    std::filesystem::copy_file(folderA + "/" + kProbe, folder / kProbe);
    // The object remembers its first failed load and does not look again, even though the file now
    // exists.
    EXPECT_FALSE(late.load());
    EXPECT_FALSE(late.loaded());
    // A new object on the same folder loads the copied file, so the earlier false comes from the
    // remembered answer, not from a bad file.
    SharedLibrary fresh(kProbe, folder.string(), LibrarySearch::FolderOnly);
    EXPECT_TRUE(fresh.load()) << fresh.error();
    std::filesystem::remove_all(folder);
}

TEST_F(SharedLibraryTest, AMissingNameIsSaidAndTheNextFoundOneClearsIt) {
    SharedLibrary probe(kProbe, folderA);
    // A missing name sets an error that contains the name, while the library stays loaded.
    EXPECT_EQ(probe.symbol("velmonNoSuchFunction"), nullptr);
    EXPECT_NE(probe.error().find("velmonNoSuchFunction"), std::string::npos) << probe.error();
    EXPECT_TRUE(probe.loaded()) << "the library itself is there";
    EXPECT_NE(probe.symbol("velmonProbeCopy"), nullptr);
    EXPECT_TRUE(probe.error().empty()) << probe.error();
}

TEST_F(SharedLibraryTest, UnloadedWhenItGoesUnlessKept) {
    const std::string path = folderB + "/" + kProbe;
    // This holds only if no earlier object in this process kept folder B's copy mapped. After this
    // test, B's copy stays mapped for the rest of the process.
    ASSERT_FALSE(mapped(path));
    {
        SharedLibrary probe(kProbe, folderB, LibrarySearch::FolderOnly);
        ASSERT_TRUE(probe.load()) << probe.error();
        EXPECT_TRUE(mapped(path));
    }
    EXPECT_FALSE(mapped(path));
    {
        SharedLibrary probe(kProbe, folderB, LibrarySearch::FolderOnly);
        ASSERT_TRUE(probe.load()) << probe.error();
        // keepLoaded lets the mapping outlive the object, so the library is still mapped after the
        // scope ends.
        probe.keepLoaded();
    }
    EXPECT_TRUE(mapped(path)) << "kept for whatever of it still runs";
}

}  // namespace
