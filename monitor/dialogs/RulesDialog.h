// A dialog over its rules, which stay free of Qt: the rules close it through
// closer(), and hear once it closes, by a button (done) or by the window's
// close box (a close that was taken).
#pragma once

#include <QCloseEvent>
#include <QDialog>

#include "DialogPorts.h"

namespace velmon {

class RulesDialog : public QDialog {
public:
    using QDialog::QDialog;

    void done(int result) override {
        unload();
        QDialog::done(result);
    }

protected:
    virtual void unload() = 0;

    void closeEvent(QCloseEvent* event) override {
        QDialog::closeEvent(event);
        if (event->isAccepted()) unload();
    }

    dialogs::DialogWindow& closer() { return closer_; }

private:
    struct Closer final : dialogs::DialogWindow {
        explicit Closer(QDialog& d) : dialog(d) {}
        void close() override { dialog.close(); }
        QDialog& dialog;
    };
    Closer closer_{*this};
};

}  // namespace velmon
