// The Actions dialog: the [Actions] group as a form, its Test against a real
// server on the loopback, and the Settings button that opens it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <fstream>
#include <sstream>

#include "ActionsDialog.h"
#include "FakeMonitor.h"
#include "IniSettingsBackend.h"
#include "SettingsDialog.h"
#include "TempFolder.h"
#include "TestServers.h"

namespace velmon {
namespace {

using dialogs::testing::FakeMonitor;

// The Actions button sits between Sensors and Cancel, which keep their places. It stays disabled
// until a launcher is given, and one click then runs that launcher once.
TEST(SettingsActionsButton, SitsBetweenSensorsAndCancelAndOpensTheLauncherGiven) {
    FakeMonitor m;
    dialogs::testing::FakePrompter prompter{m.log};
    dialogs::testing::FakeAutostart autostart{m.log};
    SettingsDialog d(m, prompter, autostart, "/usr/bin/velmon");
    d.show();
    EXPECT_EQ(d.cmdActions()->text(), QString::fromUtf8("Actions\u2026"));
    EXPECT_EQ(d.cmdActions()->geometry(), QRect(106, 200, 81, 25));
    EXPECT_FALSE(d.cmdActions()->geometry().intersects(d.cmdSensors()->geometry()));
    EXPECT_FALSE(d.cmdActions()->geometry().intersects(d.cmdCancel()->geometry()));
    EXPECT_EQ(d.cmdCancel()->geometry(), QRect(192, 200, 91, 25)) << "the others keep their places";
    EXPECT_EQ(d.cmdOK()->geometry(), QRect(288, 200, 91, 25));
    EXPECT_FALSE(d.cmdActions()->isEnabled()) << "nothing to open";
    int opened = 0;
    d.setActionsLauncher([&opened] { ++opened; });
    QTest::mouseClick(d.cmdActions(), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
}

// A missing file reads as an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ActionsDialogWidgets, TestsTheFormAsItStandsAndSavesOnlyOnOk) {
    test::TestServers& servers = test::TestServers::get();
    test::TempFolder dir("velmon-actions-dialog");
    const std::string path = (dir.root / "Velmon.ini").string();
    // Another section with a key is kept in the file, so the check below can show that saving
    // keeps what it does not own.
    const std::string before = "[ZORVMonitor]\nCPUFan=2800\n[Actions]\nPushUrl=" + servers.url("http", "/dialog/push") + "\n";
    std::ofstream(path) << before;
    ::chmod(path.c_str(), 0644);
    {
        // Each block ends the dialog and the backend before the file is read back.
        IniSettingsBackend file(path);
        ActionsDialog d(file);
        d.show();
        EXPECT_EQ(d.field("PushUrl")->text().toStdString(), servers.url("http", "/dialog/push"));
        EXPECT_EQ(d.field("Command")->text(), "");
        EXPECT_EQ(d.interval()->value(), 300);
        // An invalid MailTo and a token are typed into the form without saving. Test must use both
        // as they stand.
        d.field("MailTo")->setText(QStringLiteral("not an address"));
        d.field("PushToken")->setText(QStringLiteral("tk_dialog_secret"));
        QTest::mouseClick(d.cmdTest(), Qt::LeftButton);
        // Test runs in the background. This waits up to 8000 ms for it to finish.
        EXPECT_TRUE(QTest::qWaitFor([&d] { return !d.testing(); }, 8000));
        const QString shown = d.answers()->toPlainText();
        // The invalid field is reported by its key and the settings file's path.
        EXPECT_TRUE(shown.contains(QStringLiteral("MailTo= in [Actions] of ") + QString::fromStdString(path)))
            << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("Push: OK (HTTP 200 OK)"))) << shown.toStdString();
        // The token reaches the server but never the answers shown.
        EXPECT_FALSE(shown.contains(QStringLiteral("tk_dialog_secret")));
        const auto got = servers.http("/dialog/push");
        ASSERT_EQ(got.size(), 1U);
        EXPECT_EQ(got[0].headers.at("authorization"), "Bearer tk_dialog_secret") << "the form as it stands, unsaved";
        // Rejecting the dialog is Cancel.
        d.reject();
    }
    EXPECT_EQ(readAll(path), before) << "Cancel saves nothing";
    {
        IniSettingsBackend file(path);
        // This dialog is never shown, and clicking OK still saves the form.
        ActionsDialog d(file);
        d.field("PushToken")->setText(QStringLiteral("tk_dialog_secret"));
        d.field("Command")->setText(QStringLiteral("\"/opt/my tools/alarm\" --loud"));
        QTest::mouseClick(d.cmdOK(), Qt::LeftButton);
    }
    const SettingsText saved = SettingsText::parse(readAll(path));
    EXPECT_EQ(saved.value("Actions", "PushToken"), "tk_dialog_secret");
    EXPECT_EQ(saved.value("Actions", "Command"), "\"/opt/my tools/alarm\" --loud");
    // Empty fields and the default interval of 300 add no key.
    EXPECT_EQ(saved.value("Actions", "MailTo"), std::nullopt) << "an empty field adds no key";
    EXPECT_EQ(saved.value("Actions", "HeartbeatInterval"), std::nullopt) << "nor does the default interval";
    EXPECT_EQ(saved.value("ZORVMonitor", "CPUFan"), "2800");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Once the file holds a token, only the owner may read or write it.
    EXPECT_EQ(st.st_mode & 0777U, 0600U) << "it holds a token now";
}

}  // namespace
}  // namespace velmon
