/*
 * Builds the Sensors dialog over the channel-choice rules and, where the monitor has other
 * sensors, adds a second tab over OtherSensorsRules. Construction builds the widgets, loads the
 * rules' form, fills the sensor list and the channel combo boxes, widens the window for their
 * texts and centres it. A one-second timer then refreshes the list, the other sensors' values and
 * the status. Combo picks and factor edits go to the rules at once. OK repeats them for what the
 * rows show, checks the other sensors' thresholds and applies both sets of rules before accepting.
 * done stops the timer and unloads the rules.
 */
#include "SensorsDialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "DialogLook.h"
#include "OtherSensorsPage.h"

#include <algorithm>

namespace velmon {

namespace {

constexpr int kWidth = 700, kHeight = 446;
// With the other sensors' tab: room for their six columns.
constexpr int kOthersWidth = 940, kOthersHeight = 560;
constexpr int kFirstVoltage = 5;

QString text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

SensorsDialog::SensorsDialog(dialogs::DialogMonitor& monitor, dialogs::SensorChoicePort& port, QWidget* parent)
    : QDialog(parent), rules_(port), others_(monitor) {
    build();
    // formLoad has to run before showList and showChoices, which read rules_.form().
    rules_.formLoad();
    showList();
    // otherPage_ exists only when build found other sensors.
    if (otherPage_) otherPage_->showValues(rules_.form().listing);
    showChoices();
    // Runs after showChoices so that the chosen texts are the ones measured, and before centring
    // so that centring uses the final size.
    widenForChoices();
    centreOnScreen(*this);
    // Live values while the dialog is open; the channels are polled as ever.
    refresh_ = new QTimer(this);
    refresh_->setInterval(1000);
    QObject::connect(refresh_, &QTimer::timeout, this, [this] {
        // refresh updates the form, which the list and status then reread. The combo boxes are not
        // refilled, so they keep whatever the user has picked.
        rules_.refresh();
        showList();
        if (otherPage_) otherPage_->showValues(rules_.form().listing);
        status_->setText(text(rules_.form().status));
    });
    refresh_->start();
}

SensorsDialog::~SensorsDialog() { rules_.formUnload(); }

void SensorsDialog::build() {
    setWindowTitle(QString::fromLatin1(dialogs::kSensorsTitle));
    setFont(dialogFont());
    setModal(true);
    // Laid out by Qt, so that a larger window shows more rows and whole
    // sensor names; it opens at its old size.
    setSizeGripEnabled(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 8, 10, 9);
    outer->setSpacing(6);

    // The twelve channels' part as it always was; beside it, on a second
    // tab, the other sensors, where the machine has any.
    QVBoxLayout* twelve = outer;
    // Without other sensors, the channel widgets go straight into the outer layout, and tabs_ and
    // otherPage_ stay null.
    if (!others_.empty()) {
        tabs_ = new QTabWidget(this);
        auto* page = new QWidget(tabs_);
        twelve = new QVBoxLayout(page);
        twelve->setContentsMargins(6, 6, 6, 6);
        twelve->setSpacing(6);
        tabs_->addTab(page, QStringLiteral("Channels"));
        otherPage_ = new OtherSensorsPage(others_, tabs_);
        tabs_->addTab(otherPage_, QStringLiteral("Other sensors"));
        outer->addWidget(tabs_, 1);
    }

    auto* sensors = new QGroupBox(QStringLiteral("Sensors of This Machine"), this);
    auto* sensorsBox = new QVBoxLayout(sensors);
    sensorsBox->setContentsMargins(8, 4, 8, 8);
    list_ = new QTreeWidget(sensors);
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({QStringLiteral("Chip"), QStringLiteral("Sensor"), QStringLiteral("Label"),
                            QStringLiteral("Value"), QStringLiteral("Channel")});
    list_->setColumnWidth(0, 170);
    list_->setColumnWidth(1, 70);
    list_->setColumnWidth(2, 170);
    list_->setColumnWidth(3, 90);
    list_->header()->setStretchLastSection(true);
    list_->setMinimumHeight(80);
    list_->setToolTip(QStringLiteral("Every Sensor the Sensor Library Finds, with Its Value Now"));
    sensorsBox->addWidget(list_);
    twelve->addWidget(sensors, 1);

    auto* channels = new QGroupBox(QStringLiteral("Channels"), this);
    auto* grid = new QGridLayout(channels);
    grid->setContentsMargins(10, 4, 10, 8);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    for (int c = 0; c < kChannelCount; ++c) {
        const auto at = static_cast<std::size_t>(c);
        // Channels 0 to 5 use grid column 0 and the rest column 5, one row per channel modulo 6.
        // Channel 7, for example, has its caption in row 1, column 5 and its combo in column 6.
        const int column = c < 6 ? 0 : 5, row = c % 6;
        auto* caption = new QLabel(QString::fromLatin1(dialogs::kChannelCaptions[at]) + QStringLiteral(":"), channels);
        grid->addWidget(caption, row, column);
        auto* combo = new QComboBox(channels);
        combo->setFixedHeight(22);
        // As wide as the dialog gives it: its text is cut only in a narrow
        // window, and then its tooltip says it whole.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(12);
        combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The list opens wide enough for a chip's full name, its label and value.
        combo->view()->setMinimumWidth(340);
        const QString tip = QStringLiteral("The Sensor %1 Reads").arg(QString::fromLatin1(dialogs::kChannelCaptions[at]));
        combo->setToolTip(tip);
        QObject::connect(combo, &QComboBox::currentTextChanged, combo, [combo, tip](const QString& now) {
            combo->setToolTip(now.isEmpty() ? tip : tip + QStringLiteral(": ") + now);
        });
        // activated fires only on a user's pick, not on setCurrentIndex in showChoices, so filling
        // the box chooses nothing. The rules get the item's data, not its display text.
        QObject::connect(combo, &QComboBox::activated, this, [this, c, combo](int index) {
            rules_.choose(c, combo->itemData(index).toString().toStdString());
        });
        grid->addWidget(combo, row, column + 1);
        choice_[at] = combo;
        // Only channels from kFirstVoltage on get a multiplier field; factor_ stays null for the
        // others, which both the OK handler and showChoices check.
        if (c >= kFirstVoltage) {
            grid->addWidget(new QLabel(QStringLiteral("\u00d7"), channels), row, column + 2);
            auto* f = new QLineEdit(channels);
            f->setFixedSize(30, 22);
            f->setToolTip(QStringLiteral("Multiplier for an Input Whose Divider You Know"));
            QObject::connect(f, &QLineEdit::editingFinished, this, [this, c, f] {
                bool ok = false;
                const double v = f->text().toDouble(&ok);
                // Text that does not read as a number is ignored, leaving the rules' factor as it
                // was.
                if (ok) rules_.setFactor(c, v);
            });
            grid->addWidget(f, row, column + 3);
            factor_[at] = f;
        }
    }
    // Columns 2 to 4 hold the × sign, the factor field and the gap between the two halves; the
    // spare width goes to both combo columns.
    grid->setColumnMinimumWidth(2, 8);
    grid->setColumnMinimumWidth(3, 30);
    grid->setColumnMinimumWidth(4, 16);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(6, 1);
    twelve->addWidget(channels);

    status_ = new QLabel(this);
    status_->setWordWrap(true);
    outer->addWidget(status_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    buttons->addStretch(1);
    cmdOK_ = dialogButton(this, QStringLiteral("OK"), QStringLiteral("Save the Choice and Close This Window"));
    cmdOK_->setFixedSize(91, 25);
    QObject::connect(cmdOK_, &QPushButton::clicked, this, [this] {
        // What the rows show is what is saved, however it was picked.
        for (int c = 0; c < kChannelCount; ++c) {
            const auto at = static_cast<std::size_t>(c);
            // Disabled rows are skipped, since they are disabled only when the form does not allow
            // choosing.
            if (choice_[at]->isEnabled()) rules_.choose(c, choice_[at]->currentData().toString().toStdString());
            // Emitting editingFinished reruns the factor handler, so a number typed without
            // leaving the field still reaches the rules.
            if (factor_[at] && factor_[at]->isEnabled()) emit factor_[at]->editingFinished();
        }
        // A threshold typed that does not read keeps the dialog open, before anything is saved.
        if (const std::string problem = others_.problem(); !problem.empty()) {
            // Switches to the other sensors' tab so the row the message is about can be seen.
            if (tabs_) tabs_->setCurrentWidget(otherPage_);
            status_->setText(text(problem));
            return;
        }
        // The other sensors are applied only after the channel choice applies. If it does not, the
        // dialog stays open and shows the rules' status.
        if (rules_.apply()) {
            others_.apply();
            accept();
            return;
        }
        status_->setText(text(rules_.form().status));
    });
    cmdCancel_ = dialogButton(this, QStringLiteral("Cancel"), QStringLiteral("Close This Window without Saving"));
    cmdCancel_->setFixedSize(91, 25);
    QObject::connect(cmdCancel_, &QPushButton::clicked, this, [this] { reject(); });
    buttons->addWidget(cmdOK_);
    buttons->addWidget(cmdCancel_);
    outer->addLayout(buttons);
    // The opening size, which widenForChoices may enlarge.
    resize(kWidth, kHeight);
}

void SensorsDialog::widenForChoices() {
    // Opens wide enough for the longest choice shown ("automatic
    // (k10temp-pci-00c3/temp1)"), within the screen; never narrower than before.
    layout()->activate();
    int missing = 0;
    for (QComboBox* combo : choice_) {
        // A combo 150 pixels wide whose text needs 166 + 34 = 200 is short by 50. The largest such
        // shortfall is doubled, for the two combo columns, and added to kWidth, giving 800 here.
        const int need = combo->fontMetrics().horizontalAdvance(combo->currentText()) + 34;
        missing = std::max(missing, need - combo->width());
    }
    const int least = otherPage_ ? kOthersWidth : kWidth;
    int width = std::max(kWidth + 2 * missing, least), height = otherPage_ ? kOthersHeight : kHeight;
    if (const QScreen* s = screen() != nullptr ? screen() : QGuiApplication::primaryScreen()) {
        // Clamped to the screen's free area, with 40 pixels to spare across and 60 down.
        width = std::min(width, s->availableGeometry().width() - 40);
        height = std::min(height, s->availableGeometry().height() - 60);
    }
    // The kWidth by kHeight floor holds even on a screen smaller than that.
    resize(std::max(width, kWidth), std::max(height, kHeight));
}

void SensorsDialog::showList() {
    const auto& form = rules_.form();
    list_->clear();
    // Without a listing the list stays empty.
    if (!form.listing) return;
    for (const auto& s : form.listing->sensors) {
        if (!dialogs::listedInDialog(s)) continue;
        bool notUtf8 = false;
        const QString label = text(dialogs::readableLabel(s.label, &notUtf8));
        auto* item = new QTreeWidgetItem(list_, {text(s.chip), text(s.feature), label,
                                                 text(dialogs::sensorValueText(s)), text(s.channel)});
        if (notUtf8) item->setToolTip(2, QStringLiteral("This label is not UTF-8: the bytes that are not show as \ufffd"));
        // A sensor whose channel matches a channel key shows that channel's caption instead of the
        // key; any other key stays as the listing gives it.
        for (int c = 0; c < kChannelCount; ++c)
            if (s.channel == dialogs::kChannelKeys[static_cast<std::size_t>(c)])
                item->setText(4, QString::fromLatin1(dialogs::kChannelCaptions[static_cast<std::size_t>(c)]));
    }
}

void SensorsDialog::showChoices() {
    const auto& form = rules_.form();
    for (int c = 0; c < kChannelCount; ++c) {
        const auto at = static_cast<std::size_t>(c);
        QComboBox* combo = choice_[at];
        // Cleared and refilled each time, so the offers follow the current listing.
        combo->clear();
        const auto chosen = dialogs::splitChoice(form.chosen[at]);
        if (form.listing) {
            for (const auto& offer : dialogs::offersFor(c, *form.listing))
                combo->addItem(text(offer.text), text(offer.value));
        } else {
            // Without a listing the only offer is automatic, with empty data.
            combo->addItem(QStringLiteral("automatic"), QString());
        }
        int index = combo->findData(text(chosen.value));
        // A saved value that is not among the offers is added as an item of its own, so it stays
        // current and OK saves it unchanged.
        if (index < 0) {
            // A pattern or a sensor not there now: the choice is kept as written.
            combo->addItem(text(chosen.value + "  (not there now)"), text(chosen.value));
            index = combo->count() - 1;
        }
        combo->setCurrentIndex(index);
        combo->setEnabled(form.canChoose);
        if (QLineEdit* f = factor_[at]) {
            f->setText(QString::number(chosen.factor));
            f->setEnabled(form.canChoose);
        }
    }
    status_->setText(text(form.status));
}

void SensorsDialog::done(int result) {
    // The timer is stopped first, so no refresh runs while the rules are being unloaded.
    refresh_->stop();
    rules_.formUnload();
    QDialog::done(result);
}

}  // namespace velmon
