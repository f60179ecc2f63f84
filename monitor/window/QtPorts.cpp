/*
 * Gives the core Qt-backed beeps and message boxes. QtBeeper sends both beep kinds through one
 * sound() routine, which throttles each kind separately. It tries the theme player and falls back
 * to QApplication::beep. QtPrompter shows modal QMessageBox dialogs, unless a preset answer in the
 * environment replaces them with a line on standard error.
 */
#include "QtPorts.h"

#include <QApplication>
#include <QMessageBox>

#include <algorithm>
#include <limits>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace velmon::window {
namespace {

// Unset or empty gives nullopt, so a box is shown. "yes" or "Yes" gives true, and any other text,
// such as "no" or "YES", gives false.
std::optional<bool> presetAnswer() {
    const char* answer = std::getenv("VELMON_TEST_ANSWER");
    if (!answer || !*answer) return std::nullopt;
    return std::strcmp(answer, "yes") == 0 || std::strcmp(answer, "Yes") == 0;
}

}  // namespace

void QtBeeper::sound(int kind, const char* eventId) {
    // kind indexes last_: 0 for simple, 1 for standard. A skipped call does not restart the timer.
    // For example, beeps at 0, 40 and 120 ms sound at 0 and 120.
    QElapsedTimer& last = last_[static_cast<std::size_t>(kind)];
    if (last.isValid() && last.elapsed() < 100) return;
    last.start();
    if (player_ && player_->play(eventId)) {
        ++played_;
        return;
    }
    // Reached when there is no player or when play fails.
    ++bells_;
    QApplication::beep();
}

void QtBeeper::simpleBeep() {
    ++simple_;
    sound(0, "bell");
}

void QtBeeper::standardBeep() {
    ++standard_;
    sound(1, "dialog-warning");
}

void QtPrompter::information(const std::string& title, const std::string& text) {
    if (const auto answer = presetAnswer()) {
        // Only the presence of a preset answer matters here, not its value.
        std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
        return;
    }
    QMessageBox::information(nullptr, QString::fromStdString(title), QString::fromStdString(text));
}

bool QtPrompter::question(const std::string& title, const std::string& text) {
    if (const auto answer = presetAnswer()) {
        // Returns the preset answer after logging it. Without one, only the box's Yes button gives
        // true.
        std::fprintf(stderr, "%s: %s %s\n", title.c_str(), text.c_str(), *answer ? "Yes" : "No");
        return *answer;
    }
    return QMessageBox::question(nullptr, QString::fromStdString(title), QString::fromStdString(text),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace velmon::window
