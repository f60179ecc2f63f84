// [Actions] of Velmon.ini: what is taken, what is said, and the file's mode.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "ActionSettings.h"
#include "IniSettingsBackend.h"
#include "Secrets.h"
#include "SettingsText.h"
#include "TempFolder.h"

namespace velmon::actions {
namespace {

ActionSettingsRead readText(const std::string& text, const Environment& env = [](const char*) { return std::string(); }) {
    return readActionSettings(SettingsText::parse(text), "/home/u/.config/Velmon/Velmon.ini", env);
}

bool saidOnce(const std::vector<std::string>& notes, const std::string& piece) {
    int n = 0;
    for (const std::string& note : notes) n += note.find(piece) != std::string::npos ? 1 : 0;
    return n == 1;
}

TEST(ActionSettingsTest, NothingIsOnUntilSet) {
    for (const char* text : {"", "[ZORVMonitor]\nCPUFan=2800\n", "[Actions]\n", "[Actions]\nCommand=\nPushUrl=\n"}) {
        const ActionSettingsRead r = readText(text);
        EXPECT_FALSE(r.settings.anyOn()) << text;
        EXPECT_TRUE(r.notes.empty()) << text;
        EXPECT_EQ(r.settings.heartbeatInterval, kDefaultHeartbeat);
    }
}

TEST(ActionSettingsTest, EveryKeyIsTaken) {
    const ActionSettingsRead r = readText(
        "[ZORVMonitor]\nCPUFan=2800\n[actions]\n"
        "command=\"/opt/my tools/alarm\" --loud\n"
        "OnCritical=systemctl poweroff\n"
        "PushUrl=https://ntfy.example.org/velmon-7f3a\n"
        "PushToken=tk_abc123\n"
        "MailTo=me@example.org, you@example.org\n"
        "MailServer=smtps://mail.example.org:465\n"
        "MailFrom=box@example.org\n"
        "MailUser=me\n"
        "HeartbeatUrl=https://hc.example.org/ping/123\n"
        "HeartbeatInterval=60\n");
    const ActionSettings& s = r.settings;
    // A user without a password file is taken, and said.
    ASSERT_EQ(r.notes.size(), 1U);
    EXPECT_NE(r.notes[0].find("MailUser= in [Actions] of /home/u/.config/Velmon/Velmon.ini is set without "
                              "MailPasswordFile="), std::string::npos) << r.notes[0];
    EXPECT_EQ(s.command, (std::vector<std::string>{"/opt/my tools/alarm", "--loud"}));
    EXPECT_EQ(s.onCritical, (std::vector<std::string>{"systemctl", "poweroff"}));
    EXPECT_EQ(s.pushUrl, "https://ntfy.example.org/velmon-7f3a");
    EXPECT_EQ(s.pushToken, "tk_abc123");
    EXPECT_EQ(s.mailTo, (std::vector<std::string>{"me@example.org", "you@example.org"}));
    EXPECT_EQ(s.mailServer, "smtps://mail.example.org:465");
    EXPECT_EQ(s.mailFrom, "box@example.org");
    EXPECT_EQ(s.mailUser, "me");
    EXPECT_EQ(s.heartbeatUrl, "https://hc.example.org/ping/123");
    EXPECT_EQ(s.heartbeatInterval, std::chrono::seconds(60));
    EXPECT_TRUE(s.mailOn());
}

TEST(ActionSettingsTest, AValueThatCannotBeUsedIsSaidOnceWithItsKeyAndLine) {
    const struct {
        const char* text;       // the faulty line is always line 3
        const char* said;       // a piece of the note
        bool actionStaysOff;
    } cases[] = {
        {"[Actions]\n\nCommand=ls *.log\n", "Command= in [Actions] of /home/u/.config/Velmon/Velmon.ini, line 3", true},
        {"[Actions]\n\nOnCritical=\"poweroff\n", "OnCritical=", true},
        {"[Actions]\n\nPushUrl=ftp://example.org/x\n", "PushUrl=", true},
        {"[Actions]\n\nPushUrl=not a url\n", "push messages are off", true},
        {"[Actions]\n\nHeartbeatUrl=mailto:me@example.org\n", "the heartbeat is off", true},
        {"[Actions]\n\nMailServer=imap://mail.example.org\n", "not an smtp:// or smtps:// URL", true},
        {"[Actions]\n\nMailTo=me at example.org\n", "MailTo=", true},
        {"[Actions]\n\nPushToken=two words\n", "no token is sent", false},
        {"[Actions]\n\nMailFrom=nobody\n", "velmon@HOST is sent instead", false},
        {"[Actions]\n\nHeartbeatInterval=often\n", "300 s are used", false},
        {"[Actions]\n\nPushURI=https://x.example.org/\n", "is no setting", false},
    };
    for (const auto& c : cases) {
        const ActionSettingsRead r = readText(c.text);
        ASSERT_EQ(r.notes.size(), 1U) << c.text;
        const std::string& note = r.notes.front();
        EXPECT_NE(note.find("line 3"), std::string::npos) << note;
        EXPECT_NE(note.find(c.said), std::string::npos) << note;
        if (c.actionStaysOff) {
            EXPECT_FALSE(r.settings.anyOn()) << c.text;
        }
    }
    // Out of bounds: the nearest bound, said.
    const ActionSettingsRead low = readText("[Actions]\nHeartbeatInterval=5\n");
    EXPECT_EQ(low.settings.heartbeatInterval, kMinHeartbeat);
    EXPECT_TRUE(saidOnce(low.notes, "10 s are used"));
    const ActionSettingsRead high = readText("[Actions]\nHeartbeatInterval=100000\n");
    EXPECT_EQ(high.settings.heartbeatInterval, kMaxHeartbeat);
    EXPECT_TRUE(saidOnce(high.notes, "86400 s are used"));
    // Half of the mail's settings is said, and mail stays off.
    const ActionSettingsRead half = readText("[Actions]\nMailTo=me@example.org\n");
    EXPECT_FALSE(half.settings.mailOn());
    EXPECT_TRUE(saidOnce(half.notes, "MailServer= is not"));
}

TEST(ActionSettingsTest, NoNoteShowsAValue) {
    // The value may be a secret: a note names the key and line, never what it holds.
    const ActionSettingsRead r = readText("[Actions]\nPushUrl=ftp://user:hunter22@example.org/\nPushToken=a b-hunter33\n");
    ASSERT_EQ(r.notes.size(), 2U);
    for (const std::string& note : r.notes) {
        EXPECT_EQ(note.find("hunter22"), std::string::npos) << note;
        EXPECT_EQ(note.find("hunter33"), std::string::npos) << note;
    }
}

TEST(ActionSettingsTest, TheCaBundleComesFromCurlsVariablesFirst) {
    const auto env = [](const char* name) {
        return std::string(name) == "CURL_CA_BUNDLE" ? "/etc/my-ca.pem" : std::string(name) == "SSL_CERT_FILE" ? "/x" : "";
    };
    EXPECT_EQ(readText("[Actions]\nPushUrl=https://h.example.org/t\n", env).settings.caFile, "/etc/my-ca.pem");
    const auto ssl = [](const char* name) { return std::string(name) == "SSL_CERT_FILE" ? "/x" : ""; };
    EXPECT_EQ(readText("[Actions]\nPushUrl=https://h.example.org/t\n", ssl).settings.caFile, "/x");
}

TEST(ActionSettingsTest, UrlsAreShownWithoutWhatFollowsTheirHost) {
    EXPECT_EQ(shownUrl("https://user:pw@ntfy.example.org/velmon-7f3a?x=1"), "https://ntfy.example.org/…");
    EXPECT_EQ(shownUrl("http://127.0.0.1:8080/"), "http://127.0.0.1:8080");
    EXPECT_EQ(shownUrl("smtps://mail.example.org:465"), "smtps://mail.example.org:465");
    const ActionSettings s = readText("[Actions]\nPushUrl=https://bob:pa55word@h.example.org/t\nPushToken=tok123\n").settings;
    const std::vector<std::string> secrets = s.secrets();
    EXPECT_EQ(withoutSecrets("to bob with pa55word and tok123", secrets), "to *** with *** and ***");
}

struct PasswordFileTest : ::testing::Test {
    test::TempFolder dir{"velmon-password"};
    std::string write(const char* text, mode_t mode) {
        const std::string path = (dir.root / "pw").string();
        std::ofstream(path) << text;
        ::chmod(path.c_str(), mode);
        return path;
    }
};

TEST_F(PasswordFileTest, OnlyAFileOfTheOwnersAloneIsUsed) {
    EXPECT_EQ(readPasswordFile(write("s3cret\nsecond line\n", 0600)).password, "s3cret");
    EXPECT_EQ(readPasswordFile(write("s3cret\r\n", 0400)).password, "s3cret");
    for (const mode_t loose : {0644, 0640, 0604, 0660}) {
        const PasswordRead r = readPasswordFile(write("s3cret\n", loose));
        EXPECT_EQ(r.password, "") << std::oct << loose;
        EXPECT_NE(r.refusal.find("can be read by others"), std::string::npos) << r.refusal;
        EXPECT_NE(r.refusal.find("chmod 600"), std::string::npos) << r.refusal;
    }
    EXPECT_NE(readPasswordFile(write("\nlater\n", 0600)).refusal.find("no password"), std::string::npos);
    EXPECT_NE(readPasswordFile((dir.root / "none").string()).refusal.find("cannot be read"), std::string::npos);
    EXPECT_NE(readPasswordFile(dir.root.string()).refusal.find("not a plain file"), std::string::npos);
}

TEST_F(PasswordFileTest, TheSettingsSayARefusedFileAndSendNoPassword) {
    const std::string path = write("s3cret\n", 0644);
    const ActionSettingsRead r = readText("[Actions]\nMailTo=a@example.org\nMailServer=smtp://m.example.org\n"
                                          "MailUser=me\nMailPasswordFile=" + path + "\n");
    EXPECT_EQ(r.settings.mailPassword, "");
    EXPECT_TRUE(saidOnce(r.notes, "MailPasswordFile= in [Actions] of /home/u/.config/Velmon/Velmon.ini, line 5"));
    ::chmod(path.c_str(), 0600);
    EXPECT_EQ(readText("[Actions]\nMailPasswordFile=" + path + "\n").settings.mailPassword, "s3cret");
    // "~/" is the home folder.
    const auto home = [this](const char* name) { return std::string(name) == "HOME" ? dir.root.string() : ""; };
    EXPECT_EQ(readText("[Actions]\nMailPasswordFile=~/pw\n", home).settings.mailPassword, "s3cret");
}

unsigned modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777U) : 0U;
}

TEST(SettingsFileModeTest, AFileHoldingASecretIsWrittenForItsOwnerAloneAndALooseOneIsSaid) {
    test::TempFolder dir("velmon-mode");
    const std::string path = (dir.root / "Velmon.ini").string();
    std::ofstream(path) << "[ZORVMonitor]\nCPUFan=2800\n";
    ::chmod(path.c_str(), 0644);
    {
        IniSettingsBackend file(path);
        EXPECT_EQ(looseSettingsFileNote(path, file.text()), "") << "no secret in it";
        file.write("CPUFan", "2700");
    }
    EXPECT_EQ(modeOf(path), 0644U) << "a file without a secret keeps its mode";

    std::ofstream(path, std::ios::app) << "[Actions]\nPushUrl=https://ntfy.example.org/velmon-7f3a\n";
    {
        IniSettingsBackend file(path);
        const std::string note = looseSettingsFileNote(path, file.text());
        EXPECT_NE(note.find("mode 0644"), std::string::npos) << note;
        EXPECT_NE(note.find("chmod 600 " + path), std::string::npos) << note;
        EXPECT_EQ(note.find("velmon-7f3a"), std::string::npos) << note;
        file.writeTo("Actions", "PushToken", "tk_abc123");
    }
    EXPECT_EQ(modeOf(path), 0600U);
    IniSettingsBackend again(path);
    EXPECT_EQ(looseSettingsFileNote(path, again.text()), "");
    EXPECT_EQ(readActionSettings(again.text(), path).settings.pushToken, "tk_abc123");
}

}  // namespace
}  // namespace velmon::actions
