#include "WarningsDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmon {

WarningsDialog::WarningsDialog(Lines lines, std::string where, QWidget* parent)
    : QDialog(parent), lines_(std::move(lines)) {
    setWindowTitle(QStringLiteral("Warnings"));
    setObjectName(QStringLiteral("warningsDialog"));
    auto* layout = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("warningList"));
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(list_);
    if (!where.empty()) {
        auto* place = new QLabel(QStringLiteral("Logged in %1").arg(QString::fromStdString(where)), this);
        place->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(place);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(640, 320);
}

void WarningsDialog::refresh() {
    list_->clear();
    const std::vector<std::string> lines = lines_ ? lines_() : std::vector<std::string>{};
    for (const std::string& line : lines) list_->addItem(QString::fromStdString(line));
    if (lines.empty()) list_->addItem(QString::fromLatin1(kNoWarnings));
}

void WarningsDialog::showEvent(QShowEvent* event) {
    refresh();
    QDialog::showEvent(event);
}

}  // namespace velmon
