// The user's home and configuration folders as paths are built from them.
// No Qt.
#pragma once

#include <string>

namespace platform {

// $HOME when set to an absolute path, else the home the password database
// gives the user (a session started without HOME); empty when neither is
// known. Tidied ("//home//u/" is "/home/u"; "/" is ""), so a path built as
// home + "/.config" never starts with "//".
std::string homeFolder();

// $XDG_CONFIG_HOME when absolute (a relative one is ignored, as the base
// directory rules say), else homeFolder() + "/.config"; empty when neither
// is known. Tidied as homeFolder() is.
std::string configFolder();

}  // namespace platform
