// Command lines split as a desktop entry's Exec is.
#include <gtest/gtest.h>

#include "Autostart.h"
#include "ExecLine.h"

namespace velmon::actions {
namespace {

using Args = std::vector<std::string>;

TEST(ExecLineTest, SplitsAsADesktopEntrysExec) {
    const struct {
        const char* line;
        Args argv;
    } cases[] = {
        {"notify.sh", {"notify.sh"}},
        {"/usr/bin/logger -t velmon", {"/usr/bin/logger", "-t", "velmon"}},
        {"a  b", {"a", "b"}},                                           // runs of spaces separate once
        {"\"/opt/my tools/alarm\" --loud", {"/opt/my tools/alarm", "--loud"}},
        {"sh -c \"echo \\$VELMON_EVENT >> log\"", {"sh", "-c", "echo $VELMON_EVENT >> log"}},
        {"echo \"say \\\"hi\\\"\"", {"echo", "say \"hi\""}},            // \" inside quotes
        {"echo \"a\\`b\"", {"echo", "a`b"}},                            // \` inside quotes
        {"echo \"back\\\\\\\\slash\"", {"echo", "back\\slash"}},       // \\\\ in the value: one backslash
        {"echo \"tab\\tand\\sspace\"", {"echo", "tab\tand space"}},     // the string escapes come first
        {"echo \"x\"  \"\"", {"echo", "x", ""}},                       // an empty argument
        {"echo 'single'", {}},                                          // ' is reserved outside quotes
        {"echo \"it's\"", {"echo", "it's"}},                            // and fine inside
        {"echo 100%%", {"echo", "100%"}},
        {"open %f %U --now", {"open", "--now"}},                        // no file: the code stands for nothing
        {"run %c", {"run", "Velmon"}},
        {"run %i %k %d", {"run"}},                                      // icon, entry file, deprecated
        {"run \"%%\"", {"run", "%"}},                                   // quoting is undone first
        // The README's example.
        {"sh -c \"notify-send \\\"\\$VELMON_CHANNEL\\\" \\\"\\$VELMON_VALUE\\\"\"",
         {"sh", "-c", "notify-send \"$VELMON_CHANNEL\" \"$VELMON_VALUE\""}},
    };
    for (const auto& c : cases) {
        const ExecLine e = splitExecLine(c.line);
        if (c.argv.empty()) {
            EXPECT_FALSE(e.error.empty()) << c.line;
        } else {
            EXPECT_EQ(e.argv, c.argv) << c.line;
            EXPECT_EQ(e.error, "") << c.line;
        }
    }
}

TEST(ExecLineTest, ALineThatNeedsAShellOrIsBrokenIsRefusedWithAReason) {
    const struct {
        const char* line;
        const char* why;  // a piece of the reason
    } cases[] = {
        {"echo $HOME", "'$' outside double quotes"},
        {"ls *.log", "'*'"},
        {"cat ~/x", "'~'"},
        {"a | b", "'|'"},
        {"a > b", "'>'"},
        {"a; b", "';'"},
        {"a & b", "'&'"},
        {"echo `date`", "'`'"},
        {"echo (x)", "'('"},
        {"a\\tb", "a tab"},
        {"a\\\\b", "'\\'"},
        {"echo \"open", "not closed"},
        {"--name=\"a b\"", "quoted only in part"},
        {"\"a\"b", "quoted only in part"},
        {"echo 50%", "lone '%'"},
        {"echo %x", "%x"},
        {"VAR=1 run", "'='"},
        {"%f", "no program"},
        {"\"\" x", "empty"},
    };
    for (const auto& c : cases) {
        const ExecLine e = splitExecLine(c.line);
        EXPECT_TRUE(e.argv.empty()) << c.line;
        EXPECT_NE(e.error.find(c.why), std::string::npos) << c.line << " gave: " << e.error;
    }
}

TEST(ExecLineTest, AnArgumentQuotedForADesktopEntryReadsBackAsItWas) {
    for (const char* arg : {"/usr/bin/velmon", "/opt/my tools/velmon", "/a/\"quoted\"", "/a/$HOME/`x`", "/a\\b",
                            "/a b/100%", "/a/%f", "/tab\there", "/lead ", " /x", "/new\nline", "/it's", "/~/*?#();&|<>"}) {
        const ExecLine back = splitExecLine(dialogs::execArgument(arg));
        EXPECT_EQ(back.argv, Args{arg}) << arg << " as " << dialogs::execArgument(arg) << ": " << back.error;
    }
}

TEST(ExecLineTest, TheLogNamesTheProgramOnly) {
    EXPECT_EQ(programName({"/home/me/bin/alarm.sh", "--token", "secret"}), "alarm.sh");
    EXPECT_EQ(programName({"logger"}), "logger");
    EXPECT_EQ(programName({}), "");
}

}  // namespace
}  // namespace velmon::actions
