#include "ExecLine.h"

namespace velmon::actions {
namespace {

constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";

bool reserved(char c) { return kReserved.find(c) != std::string_view::npos; }

std::string shown(char c) {
    switch (c) {
    case ' ': return "a space";
    case '\t': return "a tab";
    case '\n': return "a line break";
    default: return std::string("'") + c + "'";
    }
}

// The escapes every string value of a desktop entry has. An unknown escape
// stays as it stands, for the quoting rules to read (\" and \$ are written
// so in many entries).
std::string unescapeString(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out.push_back(s[i]);
            continue;
        }
        switch (s[i + 1]) {
        case 's': out.push_back(' '); break;
        case 'n': out.push_back('\n'); break;
        case 't': out.push_back('\t'); break;
        case 'r': out.push_back('\r'); break;
        case '\\': out.push_back('\\'); break;
        default: out.push_back('\\'); out.push_back(s[i + 1]); break;
        }
        ++i;
    }
    return out;
}

enum class Code { Literal, Dropped, Invalid };

// Expands the field codes of one unquoted argument. Returns Dropped when the
// argument is one code that stands for nothing.
Code expandFieldCodes(std::string& arg, std::string& error) {
    static constexpr std::string_view kNothing = "fFuUik";       // no file, URL, icon or entry file
    static constexpr std::string_view kDeprecated = "dDnNvm";
    if (arg.size() == 2 && arg[0] == '%' &&
        (kNothing.find(arg[1]) != std::string_view::npos || kDeprecated.find(arg[1]) != std::string_view::npos))
        return Code::Dropped;
    std::string out;
    for (std::size_t i = 0; i < arg.size(); ++i) {
        if (arg[i] != '%') {
            out.push_back(arg[i]);
            continue;
        }
        const char code = i + 1 < arg.size() ? arg[i + 1] : '\0';
        ++i;
        if (code == '%') out.push_back('%');
        else if (code == 'c') out += "Velmon";
        else if (code != '\0' && (kNothing.find(code) != std::string_view::npos ||
                                  kDeprecated.find(code) != std::string_view::npos)) {
            // Inside an argument a code that stands for nothing leaves nothing.
        } else {
            error = code == '\0' ? "a lone '%' (a percent sign is written %%)"
                                 : std::string("the field code %") + code + " (a percent sign is written %%)";
            return Code::Invalid;
        }
    }
    arg = std::move(out);
    return Code::Literal;
}

}  // namespace

ExecLine splitExecLine(std::string_view line) {
    const std::string text = unescapeString(line);
    ExecLine result;
    const auto fail = [&result](std::string why) {
        result.argv.clear();
        result.error = std::move(why);
        return result;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        std::string arg;
        if (text[i] == '"') {
            ++i;
            bool closed = false;
            while (i < text.size()) {
                const char c = text[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && i < text.size() &&
                    (text[i] == '"' || text[i] == '`' || text[i] == '$' || text[i] == '\\')) {
                    arg.push_back(text[i++]);
                    continue;
                }
                // Other characters need no escape inside quotes; an unescaped
                // one of those four is taken as it stands, as shells do.
                arg.push_back(c);
            }
            if (!closed) return fail("a double quote is not closed");
            if (i < text.size() && text[i] != ' ')
                return fail("an argument is quoted only in part (quote it whole: \"--name=a b\")");
        } else {
            while (i < text.size() && text[i] != ' ') {
                const char c = text[i];
                if (c == '"') return fail("an argument is quoted only in part (quote it whole: \"--name=a b\")");
                if (reserved(c)) {
                    return fail(shown(c) + " outside double quotes: quote the argument, or run a shell "
                                           "(sh -c \"...\") if one is meant");
                }
                arg.push_back(c);
                ++i;
            }
        }
        std::string why;
        switch (expandFieldCodes(arg, why)) {
        case Code::Invalid: return fail(why);
        case Code::Dropped: continue;
        case Code::Literal: break;
        }
        if (result.argv.empty() && arg.find('=') != std::string::npos)
            return fail("the program's name holds '=', which a command line's program may not");
        result.argv.push_back(std::move(arg));
    }
    if (result.argv.empty() && !text.empty()) return fail("it names no program");
    if (!result.argv.empty() && result.argv.front().empty()) return fail("the program's name is empty");
    return result;
}

std::string programName(const std::vector<std::string>& argv) {
    if (argv.empty()) return {};
    const std::string& program = argv.front();
    const std::size_t slash = program.rfind('/');
    return slash == std::string::npos ? program : program.substr(slash + 1);
}

}  // namespace velmon::actions
