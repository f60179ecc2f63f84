// The text of Velmon.ini, read line by line as the platform's INI reader
// reads a profile: a line it cannot parse is skipped and costs only itself.
// A line too long for a setting, or not UTF-8 text, is such a line; of a
// file too large only the start is read. A UTF-16 file (little or big
// endian, with its byte order mark) is read as the same text in UTF-8.
// Names compare without regard to case or surrounding blanks; the first key
// of a name counts. Written back whole, in the order it was read, with what
// Velmon changed; skipped lines are not written again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmon {

class SettingsText {
public:
    struct Entry {
        std::string key;    // empty: a comment line, kept as it stands in value
        std::string value;  // without enclosing quotes and their escapes
        std::size_t line = 0;  // its line in the file (from 1); 0 for one not written yet
    };
    struct Group {
        std::string name;  // empty: the lines before the first header
        std::vector<Entry> entries;
    };

    // Larger files are not settings but damage: only this much of one is
    // read, and the line the limit cuts is left out.
    static constexpr std::size_t kMaxBytes = std::size_t{4} << 20;
    // No setting needs a longer line; one is skipped without being held.
    static constexpr std::size_t kMaxLineBytes = std::size_t{64} << 10;
    // Skipped lines are counted; only the first are listed by number.
    static constexpr std::size_t kMaxListedLines = 100;

    static SettingsText parse(const std::uint8_t* data, std::size_t size);
    static SettingsText parse(std::string_view text) {
        return parse(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    }

    [[nodiscard]] std::optional<std::string> value(std::string_view group, std::string_view key) const;
    // The line (from 1) the key stands on in the file it was read from, or
    // as render() lays it out after renumber(); nothing for a key not there.
    [[nodiscard]] std::optional<std::size_t> line(std::string_view group, std::string_view key) const;
    // True when the stored text changed.
    bool set(std::string_view group, std::string_view key, std::string_view value);
    // True when the key was there.
    bool remove(std::string_view group, std::string_view key);
    // Gives each key the line render() writes it on.
    void renumber();
    [[nodiscard]] std::string render() const;

    [[nodiscard]] const std::vector<Group>& groups() const { return groups_; }
    // Numbers (from 1) of the lines that could not be parsed, the first
    // kMaxListedLines of them; skippedCount() counts them all.
    [[nodiscard]] const std::vector<std::size_t>& skippedLines() const { return skipped_; }
    [[nodiscard]] std::size_t skippedCount() const { return skippedCount_; }
    // More than kMaxBytes were given: the rest was not read.
    [[nodiscard]] bool truncated() const { return truncated_; }
    // The text was UTF-16 (it is rendered as UTF-8).
    [[nodiscard]] bool wasUtf16() const { return utf16_; }
    // Key lines read; with skipped lines and none read, nothing of the file was usable.
    [[nodiscard]] std::size_t keyCount() const { return keys_; }

private:
    Group* findGroup(std::string_view name);
    [[nodiscard]] const Group* findGroup(std::string_view name) const;

    std::vector<Group> groups_;
    void skip(std::size_t line);

    std::vector<std::size_t> skipped_;
    std::size_t skippedCount_ = 0;
    std::size_t keys_ = 0;
    bool truncated_ = false;
    bool utf16_ = false;
};

}  // namespace velmon
