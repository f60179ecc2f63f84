// A fresh folder under the system's temporary folder for the length of a
// scope, removed with all it holds (also what a test made read-only).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace velmon::test {

struct TempFolder {
    // prefix names the folder, so that a leftover tells whose it is.
    explicit TempFolder(const std::string& prefix) {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()))
            root = pattern;
        else
            ADD_FAILURE() << "mkdtemp " << pattern;
    }
    ~TempFolder() {
        if (root.empty()) return;
        std::error_code ec;
        std::filesystem::permissions(root, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(root, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::filesystem::path root;
};

}  // namespace velmon::test
