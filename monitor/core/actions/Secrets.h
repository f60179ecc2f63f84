// Files that hold a secret: readable by their owner alone (mode 0600), or
// not used at all, and their contents kept out of every log.
#pragma once

#include <string>
#include <vector>

namespace velmon::actions {

struct PasswordRead {
    std::string password;  // the file's first line; empty when refused
    std::string refusal;   // why the file is not used; empty when it is
};

// The first line of a password file, refused when it is not a plain file of
// the user's own, when others may read or change it, or when it is empty or
// larger than a password file can be.
PasswordRead readPasswordFile(const std::string& path);

// text with each secret (of three characters or more) replaced by "***".
std::string withoutSecrets(std::string text, const std::vector<std::string>& secrets);

}  // namespace velmon::actions
