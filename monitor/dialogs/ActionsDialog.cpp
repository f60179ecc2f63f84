/*
 * Builds the Actions form from the [Actions] group: a line edit for each key but the last and a
 * spin box for the heartbeat interval, each filled from the stored text. Test lays the form's
 * values over a copy of the stored text, reads settings from it and runs them through a fresh
 * engine, printing its lines and each action's answer. OK writes only the keys that changed and
 * saves the file; Cancel writes nothing. The engine and its loop live in the dialog until the next
 * test or its destruction.
 */
#include "ActionsDialog.h"

#include "ActionEngine.h"
#include "ActionSettings.h"
#include "DialogLook.h"
#include "IniSettingsBackend.h"
#include "LocalTime.h"
#include "QtActionLoop.h"
#include "SettingsText.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace velmon {
namespace {

struct Row {
    const char* label;
    const char* hint;  // the placeholder: an example of the value
};
// One a key of kKeys but the interval.
constexpr std::array<Row, ActionsDialog::kKeys.size() - 1> kRows{{
    {"Command:", "/home/me/bin/alarm.sh  (VELMON_EVENT, VELMON_CHANNEL, … in its environment)"},
    {"On critical:", "systemctl poweroff"},
    {"Push URL:", "https://ntfy.example.org/my-secret-topic"},
    {"Push token:", "a bearer token, if the server wants one"},
    {"Mail to:", "me@example.org, you@example.org"},
    {"Mail server:", "smtps://mail.example.org:465 or smtp://mail.example.org:587"},
    {"Mail from:", "velmon@this machine"},
    {"Mail user:", "the login at the mail server"},
    {"Password file:", "~/.config/Velmon/mail-password  (mode 0600)"},
    {"Heartbeat URL:", "https://heartbeat.example.org/ping/your-check"},
}};

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

ActionsDialog::ActionsDialog(IniSettingsBackend& settings, QWidget* parent) : QDialog(parent), settings_(settings) {
    setWindowTitle(QStringLiteral("Actions -- Velmora V1.3"));
    setObjectName(QStringLiteral("actionsDialog"));
    setFont(dialogFont());
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("When Velmon warns, returns to normal, is acknowledged or shelved, it can "
                                            "also run a command, post a push message and send a mail. Each is off "
                                            "while its field is empty."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* form = new QFormLayout;
    const SettingsText& text = settings_.text();
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        auto* edit = new QLineEdit(this);
        // Each edit is named by its key, which is how field() finds it; kRows follows kKeys'
        // order, so index i pairs a key with its label and hint.
        edit->setObjectName(QString::fromLatin1(kKeys[i]));
        edit->setPlaceholderText(QString::fromUtf8(kRows[i].hint));
        edit->setText(q(text.value(actions::kActionsGroup, kKeys[i]).value_or("")));
        edit->setMinimumWidth(380);
        // The token stays hidden except while it is being edited.
        if (std::string(kKeys[i]) == "PushToken") edit->setEchoMode(QLineEdit::PasswordEchoOnEdit);
        form->addRow(QString::fromUtf8(kRows[i].label), edit);
        fields_[i] = edit;
    }
    // The interval, last in kKeys, has no line edit; value() and save() reach it at index
    // fields_.size().
    interval_ = new QSpinBox(this);
    interval_->setObjectName(QStringLiteral("HeartbeatInterval"));
    interval_->setRange(static_cast<int>(actions::kMinHeartbeat.count()), static_cast<int>(actions::kMaxHeartbeat.count()));
    interval_->setSuffix(QStringLiteral(" s"));
    // What the file holds, as the program reads it (a value out of bounds at its bound).
    interval_->setValue(static_cast<int>(actions::readActionSettings(text, settings_.path()).settings.heartbeatInterval.count()));
    form->addRow(QStringLiteral("Heartbeat every:"), interval_);
    layout->addLayout(form);

    answers_ = new QPlainTextEdit(this);
    answers_->setObjectName(QStringLiteral("answers"));
    answers_->setReadOnly(true);
    answers_->setPlaceholderText(QStringLiteral("\"Test\" sends a test event through every action above and "
                                                "shows here what each answered."));
    answers_->setMinimumHeight(96);
    layout->addWidget(answers_);

    auto* buttons = new QHBoxLayout;
    cmdTest_ = dialogButton(this, QStringLiteral("Test"), QStringLiteral("Send a Test Event Through Every Action"));
    auto* cancel = dialogButton(this, QStringLiteral("Cancel"), QStringLiteral("Close Without Saving"));
    cmdOK_ = dialogButton(this, QStringLiteral("OK"), QStringLiteral("Save and Close"));
    for (QPushButton* b : {cmdTest_, cancel, cmdOK_}) b->setMinimumWidth(91);
    buttons->addWidget(cmdTest_);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(cmdOK_);
    layout->addLayout(buttons);
    connect(cmdTest_, &QPushButton::clicked, this, [this] { test(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // OK saves before accepting; Cancel rejects without touching the file.
    connect(cmdOK_, &QPushButton::clicked, this, [this] {
        save();
        accept();
    });
}

ActionsDialog::~ActionsDialog() {
    // The engine goes before its loop because it was built on *loop_, and both go before the
    // widgets its answer callback writes to.
    engine_.reset();
    loop_.reset();
}

QLineEdit* ActionsDialog::field(const char* key) const {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (std::string(kKeys[i]) == key) return fields_[i];
    return nullptr;
}

// Test stays disabled from the start of a test until its answers arrive; before any test the
// engine is null, so this is false.
bool ActionsDialog::testing() const { return engine_ != nullptr && !cmdTest_->isEnabled(); }

std::string ActionsDialog::value(std::size_t key) const {
    // Index 10, one past the line edits, is the heartbeat interval as digits; the other values are
    // trimmed, so "  ls " is taken as "ls".
    if (key == fields_.size()) return std::to_string(interval_->value());
    return fields_[key]->text().trimmed().toStdString();
}

SettingsText ActionsDialog::formText() const {
    // A copy: setting the form's values here never touches the stored text, which is why Test can
    // run unsaved values.
    SettingsText text = settings_.text();
    for (std::size_t k = 0; k < kKeys.size(); ++k) text.set(actions::kActionsGroup, kKeys[k], value(k));
    return text;
}

void ActionsDialog::say(const QString& line) {
    // Drops the 8-character "velmon: " prefix, so "velmon: mail sent" shows as "mail sent".
    answers_->appendPlainText(line.startsWith(QLatin1String("velmon: ")) ? line.mid(8) : line);
}

void ActionsDialog::test() {
    answers_->clear();
    const actions::ActionSettingsRead read = actions::readActionSettings(formText(), settings_.path());
    for (const std::string& note : read.notes) say(q(note));
    // The notes from reading the form are shown even when no action is on.
    if (!read.settings.anyOn()) {
        say(QStringLiteral("No action is set: nothing to test."));
        return;
    }
    // The last test's engine ends with its answers; a new one starts afresh.
    engine_.reset();
    // The old engine is already gone at this point; replacing loop_ first would destroy the loop
    // it was built on.
    loop_ = std::make_unique<window::QtActionLoop>();
    engine_ = std::make_unique<actions::ActionEngine>(*loop_, read.settings, [this](const std::string& line) { say(q(line)); });
    // Kept disabled until the answers callback runs, which is what testing() reports.
    cmdTest_->setEnabled(false);
    say(QStringLiteral("Testing…"));
    const auto event = actions::testEvent(actions::hostName(), isoLocalTime(SystemClock().now()));
    engine_->test(event, [this](const std::vector<actions::ActionAnswer>& answers) {
        for (const actions::ActionAnswer& a : answers)
            say(QStringLiteral("%1: %2 (%3)").arg(q(a.action), a.ok ? QStringLiteral("OK") : QStringLiteral("FAILED"), q(a.text)));
        cmdTest_->setEnabled(true);
    });
}

void ActionsDialog::save() {
    const SettingsText& now = settings_.text();
    for (std::size_t k = 0; k < kKeys.size(); ++k) {
        const std::string v = value(k);
        const auto stored = now.value(actions::kActionsGroup, kKeys[k]);
        // An empty field or the default interval is not written where the file had no key.
        const bool defaulted = k == fields_.size() && v == std::to_string(actions::kDefaultHeartbeat.count());
        // For example, with no HeartbeatInterval key in the file and the spin at the default,
        // nothing is written; with a PushToken key present and the field cleared, the empty value
        // is written.
        if (!stored && (v.empty() || defaulted)) continue;
        if (stored && *stored == v) continue;
        settings_.writeTo(actions::kActionsGroup, kKeys[k], v);
    }
    // Saved once after all keys, even when nothing changed.
    settings_.save();
}

}  // namespace velmon
