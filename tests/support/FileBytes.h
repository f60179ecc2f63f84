// A file read whole, for comparing what a test wrote or kept.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace velmon::test {

// A file's bytes as they are; empty when it cannot be read.
inline std::string fileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace velmon::test
