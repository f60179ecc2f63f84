/*
 * Reads and rewrites an INI-style settings file while keeping its comments and key order. parse
 * first decodes UTF-16 when a byte order mark says so, then sorts each line into a comment, a
 * group header or a key=value entry. Damaged lines are skipped and their numbers recorded. Entries
 * land in the group opened by the last good header, and group 0 is the nameless group before any
 * header. Lookups ignore ASCII case; set refuses anything that would not parse back the same;
 * render writes groups with a blank line between them, and renumber gives entries the lines render
 * puts them on.
 */
#include "SettingsText.h"

#include <platform/ByteCursor.h>

#include <algorithm>

namespace velmon {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// '\r' counts as a blank, so a CRLF file's line ends are trimmed away; '\n' never reaches trim,
// since parse splits on it.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Bytes that no line of a text file holds; a line with one is damage.
bool isControl(std::uint8_t b) { return (b < 0x20 && b != '\t' && b != '\r' && b != '\v' && b != '\f') || b == 0x7f; }

// A newline counts here too: in a group, key or value it would split the written line.
bool hasControl(std::string_view s) {
    for (const char c : s) {
        if (c == '\n' || isControl(static_cast<std::uint8_t>(c))) return true;
    }
    return false;
}

// A value wholly in double quotes loses them; inside, \" and \\ stand for
// one character (so the quoted texts of earlier versions read back). Quotes
// that do not enclose the whole value, as in a command line's "a b" "c",
// stay as they stand.
std::string unquote(std::string_view v) {
    // Text shorter than two characters, or not both starting and ending with a quote, comes back
    // unchanged.
    if (v.size() < 2 || v.front() != '"' || v.back() != '"') return std::string(v);
    v = v.substr(1, v.size() - 2);
    // In this first pass a backslash skips the next character, so an escaped quote does not stop
    // the scan. A bare quote inside means the outer quotes enclose separate parts, so "a" "b" is
    // returned exactly as read.
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\') ++i;
        else if (v[i] == '"') return '"' + std::string(v) + '"';
    }
    std::string out;
    out.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size() && (v[i + 1] == '"' || v[i + 1] == '\\')) ++i;
        out.push_back(v[i]);
    }
    return out;
}

// Well-formed UTF-8: no overlong forms, surrogates or code points past U+10FFFF.
bool isUtf8(std::string_view s) {
    platform::ByteCursor c(platform::ByteSpan(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
    // The lead byte fixes how many continuation bytes follow and how many of its own bits start
    // the code point; a continuation byte or 11111xxx in lead position fails.
    while (const auto lead = c.u8()) {
        const std::uint8_t b = *lead;
        if (b < 0x80) continue;
        // Continuation bytes after the lead, the lead's bits, the least code point.
        struct Form {
            std::size_t more;
            std::uint32_t bits, least;
        };
        Form f{};
        if ((b & 0xE0) == 0xC0) f = {1, b & 0x1FU, 0x80};
        else if ((b & 0xF0) == 0xE0) f = {2, b & 0x0FU, 0x800};
        else if ((b & 0xF8) == 0xF0) f = {3, b & 0x07U, 0x10000};
        else return false;
        const std::size_t more = f.more;
        std::uint32_t cp = f.bits;
        const std::uint32_t least = f.least;
        for (std::size_t i = 0; i < more; ++i) {
            const auto next = c.u8();
            if (!next || (*next & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (*next & 0x3F);
        }
        // An overlong form decodes below the least value for its length: C0 80 gives 0, which is
        // below 0x80, so it fails.
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    }
    return true;
}

void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        // Two bytes carry 11 bits: U+00E9 gives C3 A9.
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// UTF-16 after its byte order mark, as UTF-8. A lone surrogate becomes a
// control byte, so that its line is skipped as damage; an odd last byte is
// dropped.
std::string utf16ToUtf8(platform::ByteSpan span, bool bigEndian) {
    platform::ByteCursor c(span, 2);
    const auto unit = [&c, bigEndian]() -> std::optional<std::uint32_t> {
        const auto a = c.u8();
        // A unit needs both of its bytes; an odd last byte ends the loop unread.
        const auto b = a ? c.u8() : std::nullopt;
        if (!b) return std::nullopt;
        return bigEndian ? (std::uint32_t{*a} << 8) | *b : (std::uint32_t{*b} << 8) | *a;
    };
    std::string out;
    out.reserve(span.size() / 2);
    while (const auto u = unit()) {
        std::uint32_t cp = *u;
        // A high surrogate joins a following low one: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600.
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            const platform::ByteCursor before = c;
            const auto low = unit();
            if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00);
            } else {
                // The unit just read was no low surrogate, so the cursor goes back and that unit
                // is decoded on its own next time.
                c = before;
                cp = 0x7F;
            }
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            // A low surrogate with no high one before it is handled the same way as a lone high
            // one.
            cp = 0x7F;
        }
        appendUtf8(out, cp);
    }
    return out;
}

std::string quoteIfNeeded(const std::string& v) {
    // A value is quoted only when reading back would change it: leading or trailing blanks would
    // be trimmed, and a leading quote could be taken as an enclosure.
    if (v.empty() || !(isBlank(v.front()) || isBlank(v.back()) || v.front() == '"')) return v;
    std::string out = "\"";
    for (const char c : v) {
        // These escapes are the ones unquote removes, so the value reads back unchanged.
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

}  // namespace

void SettingsText::skip(std::size_t line) {
    // Every skipped line is counted, but only the first kMaxListedLines numbers are kept.
    ++skippedCount_;
    if (skipped_.size() < kMaxListedLines) skipped_.push_back(line);
}

SettingsText SettingsText::parse(const std::uint8_t* data, std::size_t size) {
    SettingsText out;
    out.groups_.push_back({});
    // Only the first kMaxBytes are read; truncated_ records that the file was longer.
    out.truncated_ = size > kMaxBytes;
    platform::ByteSpan span(data, std::min(size, kMaxBytes));
    std::string decoded;
    // The mark beginning FE FF selects big-endian. After this the span points into decoded, which
    // must outlive the loop.
    if (span.matches(0, "\xFF\xFE") || span.matches(0, "\xFE\xFF")) {
        out.utf16_ = true;
        decoded = utf16ToUtf8(span, span.matches(0, "\xFE\xFF"));
        span = platform::ByteSpan(reinterpret_cast<const std::uint8_t*>(decoded.data()), decoded.size());
    }
    platform::ByteCursor cursor(span);
    std::size_t current = 0;
    std::size_t number = 0;
    std::string line;
    while (cursor.remaining() > 0) {
        line.clear();
        bool damaged = false;
        bool ended = false;
        while (const auto b = cursor.u8()) {
            if (*b == '\n') {
                ended = true;
                break;
            }
            // Bytes past the limit are still consumed to reach the line's end but are not stored;
            // the size test below then marks the line damaged.
            if (line.size() > kMaxLineBytes) continue;  // damage already: not held
            damaged = damaged || isControl(*b);
            line.push_back(static_cast<char>(*b));
        }
        // number counts every line, blank and damaged ones included, so it matches the line
        // numbers an editor shows.
        ++number;
        // The line the size limit cut in two is not read.
        if (out.truncated_ && !ended) break;
        damaged = damaged || line.size() > kMaxLineBytes || !isUtf8(line);
        std::string_view t = trim(line);
        // An editor's byte order mark (at the start of the file, or of a
        // file pasted in) is no part of the line.
        while (t.substr(0, 3) == kByteOrderMark) t = trim(t.substr(3));
        if (t.empty()) continue;
        // Damaged lines are not kept, so a later render leaves them out of the file.
        if (damaged) {
            out.skip(number);
            continue;
        }
        if (t.front() == ';' || t.front() == '#') {
            // A comment is stored as an entry with an empty key and the whole line as its value,
            // so render writes it back in place while lookups pass over it.
            out.groups_[current].entries.push_back({{}, std::string(t), number});
            continue;
        }
        if (t.front() == '[') {
            // A header needs its bracket and a name; without them the keys
            // that follow stay where they were.
            const std::size_t close = t.find(']');
            // The name is whatever lies between '[' and the first ']'; text after the ']' is
            // ignored.
            const std::string_view name = close == std::string_view::npos ? std::string_view() : trim(t.substr(1, close - 1));
            if (name.empty()) {
                out.skip(number);
                continue;
            }
            current = 0;
            // A header repeated in any letter case reopens the earlier group, so its keys merge
            // there; the search starts at 1, so group 0 is never reopened.
            for (std::size_t g = 1; g < out.groups_.size(); ++g) {
                if (equalsNoCase(out.groups_[g].name, name)) current = g;
            }
            if (current == 0) {
                out.groups_.push_back({std::string(name), {}});
                current = out.groups_.size() - 1;
            }
            continue;
        }
        const std::size_t eq = t.find('=');
        // Only the first '=' splits the line, so "a=b=c" gives key a and value "b=c"; a line with
        // no '=', or with nothing before it, is damage.
        const std::string_view key = eq == std::string_view::npos ? std::string_view() : trim(t.substr(0, eq));
        if (key.empty()) {
            out.skip(number);
            continue;
        }
        std::string value = unquote(trim(t.substr(eq + 1)));
        // One that would be written back too long (escapes added) is damage too.
        if (key.size() + 1 + quoteIfNeeded(value).size() > kMaxLineBytes) {
            out.skip(number);
            continue;
        }
        // Duplicate keys are all kept in order; value and line return the first of them.
        out.groups_[current].entries.push_back({std::string(key), std::move(value), number});
        ++out.keys_;
    }
    return out;
}

SettingsText::Group* SettingsText::findGroup(std::string_view name) {
    // Runs the const lookup and casts its result back, since the group belongs to this non-const
    // object.
    return const_cast<Group*>(static_cast<const SettingsText*>(this)->findGroup(name));
}

const SettingsText::Group* SettingsText::findGroup(std::string_view name) const {
    // An empty or blank name finds group 0, the keys before any header.
    name = trim(name);
    for (const Group& g : groups_) {
        if (equalsNoCase(g.name, name)) return &g;
    }
    return nullptr;
}

std::optional<std::string> SettingsText::value(std::string_view group, std::string_view key) const {
    const Group* g = findGroup(group);
    if (g == nullptr) return std::nullopt;
    key = trim(key);
    for (const Entry& e : g->entries) {
        if (!e.key.empty() && equalsNoCase(e.key, key)) return e.value;
    }
    return std::nullopt;
}

std::optional<std::size_t> SettingsText::line(std::string_view group, std::string_view key) const {
    const Group* g = findGroup(group);
    if (g == nullptr) return std::nullopt;
    key = trim(key);
    for (const Entry& e : g->entries) {
        if (!e.key.empty() && equalsNoCase(e.key, key)) return e.line == 0 ? std::nullopt : std::optional(e.line);
    }
    return std::nullopt;
}

bool SettingsText::remove(std::string_view group, std::string_view key) {
    Group* g = findGroup(group);
    if (g == nullptr) return false;
    key = trim(key);
    const auto first = std::find_if(g->entries.begin(), g->entries.end(),
                                    [&](const Entry& e) { return !e.key.empty() && equalsNoCase(e.key, key); });
    if (first == g->entries.end()) return false;
    // Every key of the name goes: a later one would take the first one's place.
    g->entries.erase(std::remove_if(first, g->entries.end(),
                                    [&](const Entry& e) { return !e.key.empty() && equalsNoCase(e.key, key); }),
                     g->entries.end());
    return true;
}

void SettingsText::renumber() {
    std::size_t number = 0;
    for (Group& g : groups_) {
        if (g.name.empty() && g.entries.empty()) continue;
        if (number > 0) ++number;  // the blank line between groups
        if (!g.name.empty()) ++number;
        for (Entry& e : g.entries) e.line = ++number;
    }
}

bool SettingsText::set(std::string_view group, std::string_view key, std::string_view value) {
    group = trim(group);
    key = trim(key);
    // Nothing that would not read back as this group, key and value is stored.
    if (group.empty() || group.find(']') != std::string_view::npos || hasControl(group) || !isUtf8(group) ||
        group.size() + 2 > kMaxLineBytes) {
        return false;
    }
    // A key may hold no '=' and may not begin like a header, a comment or a byte order mark, since
    // parse would read any of these as something else.
    if (key.empty() || key.find('=') != std::string_view::npos || hasControl(key) || key.front() == '[' ||
        key.front() == ';' || key.front() == '#' || key.substr(0, 3) == kByteOrderMark || hasControl(value) ||
        !isUtf8(key) || !isUtf8(value) || key.size() + 1 + quoteIfNeeded(std::string(value)).size() > kMaxLineBytes) {
        return false;
    }
    Group* g = findGroup(group);
    if (g == nullptr) {
        groups_.push_back({std::string(group), {}});
        g = &groups_.back();
    }
    // A key that already exists keeps its spelling and place, and only the first of any duplicates
    // changes. Setting the value it already holds returns false.
    for (Entry& e : g->entries) {
        if (e.key.empty() || !equalsNoCase(e.key, key)) continue;
        if (e.value == value) return false;
        e.value = std::string(value);
        return true;
    }
    g->entries.push_back({std::string(key), std::string(value), 0});
    return true;
}

std::string SettingsText::render() const {
    std::string out;
    for (const Group& g : groups_) {
        // The nameless group is left out when empty, so a file that starts with a header gets no
        // blank first line.
        if (g.name.empty() && g.entries.empty()) continue;
        if (!out.empty()) out += '\n';
        if (!g.name.empty()) out += "[" + g.name + "]\n";
        for (const Entry& e : g.entries) {
            // A comment is written as its stored line; any other entry is written as key=value,
            // quoted only when needed.
            out += e.key.empty() ? e.value : e.key + "=" + quoteIfNeeded(e.value);
            out += '\n';
        }
    }
    return out;
}

}  // namespace velmon
