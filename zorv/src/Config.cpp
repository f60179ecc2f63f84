/*
 * Reads zorv.conf and picks the sensor source from it. parseKeyValues turns "key = value" text
 * into ordered pairs, and Config::get looks them up. loadConfig tries the library's folder first,
 * then the user's configuration folder, and keeps the first file it can read. chooseSourceName and
 * sourceOrigin then apply the same order: $ZORV_SOURCE, then the "source" key, then the default.
 */
#include "Config.h"

#include "platform/Files.h"
#include "platform/HomeFolder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/ModulePath.h"

namespace zorv {
namespace {

// A configuration is a few dozen lines; past 1 MiB it is not one.
constexpr std::size_t kConfigLimit = 1024 * 1024;

}  // namespace

std::optional<std::string> Config::get(std::string_view key) const {
    // Searching from the end means the last line of a key wins, so a later "source = x" overrides
    // an earlier one.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->first == key) return it->second;
    return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> parseKeyValues(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // The last line may have no '\n'; it then runs to the end of the text, and pos lands one
        // past the size, which ends the loop.
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = platform::trimBlanks(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        const std::size_t eq = line.find('=');
        // Lines without '=' and lines with an empty key are dropped without an error. Only the
        // first '=' splits, so "a = b=c" gives ("a", "b=c").
        if (eq == std::string_view::npos) continue;
        const std::string_view key = platform::trimBlanks(line.substr(0, eq));
        if (key.empty()) continue;
        out.emplace_back(std::string(key), std::string(platform::trimBlanks(line.substr(eq + 1))));
    }
    return out;
}

std::string userConfigPath() {
    // HOME unset is the password database's home.
    const std::string config = platform::configFolder();
    // With no known home, the path is empty and loadConfig offers no user candidate.
    return config.empty() ? std::string() : config + "/zorv/zorv.conf";
}

Config loadConfig(const std::string& libraryDir) {
    std::vector<std::string> candidates;
    if (!libraryDir.empty()) candidates.push_back(platform::joinPath(libraryDir, "zorv.conf"));
    if (std::string user = userConfigPath(); !user.empty()) candidates.push_back(std::move(user));
    for (const auto& c : candidates) {
        // A file that cannot be read is passed over for the next candidate; at most kConfigLimit
        // bytes are read.
        if (auto text = platform::readTextPrefix(c, kConfigLimit)) return Config{c, parseKeyValues(*text)};
    }
    // When nothing is found, the path is empty and there are no entries, so get always returns
    // nothing.
    return {};
}

std::string chooseSourceName(const Config& config) {
    // A set but empty ZORV_SOURCE counts as unset.
    if (const char* s = std::getenv("ZORV_SOURCE"); s && *s) return s;
    if (auto s = config.get("source"); s && !s->empty()) return *s;
    return "hwmon";
}

std::string sourceOrigin(const Config& config) {
    if (const char* s = std::getenv("ZORV_SOURCE"); s && *s) return "ZORV_SOURCE";
    // These checks must stay in step with chooseSourceName, so the origin names where the chosen
    // name really came from.
    if (auto s = config.get("source"); s && !s->empty()) return config.path;
    return {};
}

}  // namespace zorv
