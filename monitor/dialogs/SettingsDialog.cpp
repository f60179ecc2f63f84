/*
 * Builds the modal settings window and keeps it in step with a SettingsRules object that holds the
 * form's state. Every control hands its edits to rules_. showForm copies rules_.form() back into
 * the controls with their signals blocked, so the copy is not taken as a new edit. The constructor
 * runs build, then formLoad, adds the alarm timing frame if the form offers it, centres the window
 * and fills it. Sensors… and Actions… stay disabled until a launcher is set. After Sensors…
 * returns, the channels are re-read and the form is redrawn.
 */
#include "SettingsDialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

#include "AlarmTimingFrame.h"
#include "DialogLook.h"
#include "SpinButtons.h"

namespace velmon {

namespace {

// Indexed by polling row, in the same order in all four tables: the row's caption, the name used
// in its tooltips, its top within the frame, and where its "Seconds" label starts.
constexpr std::array<const char*, 3> kRowCaptions{"Fan     :", "Temp  :", "Volt     :"};
constexpr std::array<const char*, 3> kGroupNames{"Fan", "Temp", "Volt"};
constexpr std::array<int, 3> kRowTops{18, 52, 86};
constexpr std::array<int, 3> kSecondsLefts{128, 127, 127};
// The start option names what starts it: Windows there, the desktop session here.
#ifdef _WIN32
constexpr const char* kRunCaption = "Run When Windows Starts";
constexpr const char* kRunTip = "Run Velmora Everytime Windows Starts ";
#else
constexpr const char* kRunCaption = "Run When I Log In";
constexpr const char* kRunTip = "Run Velmora Everytime I Log In ";
#endif

// One check box's caption and design geometry; the caption stays null in the per-kind bases and is
// filled in for each reset row.
struct BoxPlace {
    const char* caption;
    int left;
    int top;
    int width;
};

// Fans and temperatures stand in the left column, the fans' first; the
// voltages in the right; a kind's boxes one under the other from its top.
constexpr std::array<BoxPlace, kChannelKinds> kKindBoxes{{{nullptr, 22, 18, 109}, {nullptr, 22, 98, 109}, {nullptr, 136, 18, 81}}};
constexpr int kBoxPitch = 20;

// Computed at compile time. Each reset row starts from its channel kind's base box, takes the
// channel's dialog caption, and moves down by one pitch for each earlier row of the same kind. The
// post-increment gives a kind's first row an offset of zero. For example, a row whose kind's base
// top is 18 and which already placed two rows gets top 18 + 2 * 20 = 58.
constexpr std::array<BoxPlace, dialogs::kResetRows> kResetBoxes = [] {
    std::array<BoxPlace, dialogs::kResetRows> boxes{};
    std::array<int, kChannelKinds> below{};
    for (int r = 0; r < dialogs::kResetRows; ++r) {
        const ChannelInfo& info = channelInfo(dialogs::resetRowChannel(r));
        const auto kind = static_cast<std::size_t>(info.kind);
        BoxPlace place = kKindBoxes[kind];
        place.caption = info.dialog;
        place.top += kBoxPitch * below[kind]++;
        boxes[static_cast<std::size_t>(r)] = place;
    }
    return boxes;
}();

// The width a check box needs to show its whole caption beside its mark.
int widthToFit(const QCheckBox& box) {
    QStyleOptionButton opt;
    opt.initFrom(&box);
    opt.text = box.text();
    const QRect room = box.style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, &box);
    // The box's width minus its contents rectangle is what the mark and its spacing take; the
    // caption's advance is added to that. For example, a 109-wide box with 89 of contents and a
    // 95-pixel caption needs 20 + 95 = 115.
    return box.width() - room.width() + box.fontMetrics().horizontalAdvance(box.text());
}

// With Qt's scaling switched off on a dense screen the style draws larger
// marks in the same pixels: a column whose captions no longer fit widens,
// and the column to its right moves over. At 96 dpi both keep their places.
void fitResetColumns(const std::array<QCheckBox*, dialogs::kResetRows>& boxes, int frameWidth) {
    // A row belongs to the left column exactly when its design left is less than the voltage
    // column's left; this test picks the column throughout.
    constexpr int kRightLeft = kKindBoxes[static_cast<std::size_t>(ChannelKind::Voltage)].left;
    int left = 0, right = 0;
    // Each column's need is the widest caption among its boxes.
    for (std::size_t r = 0; r < boxes.size(); ++r)
        (kResetBoxes[r].left < kRightLeft ? left : right) =
            std::max(kResetBoxes[r].left < kRightLeft ? left : right, widthToFit(*boxes[r]));
    const int leftWidth = std::max(left, kResetBoxes[0].width);
    // The right column starts at its design left or 2 pixels past the left column's end, whichever
    // is further. For example, 22 + 115 + 2 = 139 moves it over from 136.
    const int rightLeft = std::max(kRightLeft, kResetBoxes[0].left + leftWidth + 2);
    // The right column is never narrower than its captions need. Otherwise it keeps its design
    // width, cut to what the frame leaves after a 4-pixel margin: a 231-wide frame with the column
    // at 139 leaves 88, so the design 81 stays.
    const int rightWidth = std::max(right, std::min(kResetBoxes.back().width, frameWidth - 4 - rightLeft));
    // When nothing changed, every box keeps the geometry build gave it.
    if (leftWidth == kResetBoxes[0].width && rightLeft == kRightLeft && rightWidth == kResetBoxes.back().width) return;
    for (std::size_t r = 0; r < boxes.size(); ++r) {
        const bool leftColumn = kResetBoxes[r].left < kRightLeft;
        // Only left and width change; each box keeps its top and height.
        boxes[r]->setGeometry(leftColumn ? kResetBoxes[r].left : rightLeft, kResetBoxes[r].top,
                              leftColumn ? leftWidth : rightWidth, boxes[r]->height());
    }
}

QLabel* label(QWidget* parent, const char* text, int left, int top) {
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    // Sized to its text before it is placed, so only the top-left corner is fixed.
    l->adjustSize();
    l->move(left, top);
    return l;
}

}  // namespace

SettingsDialog::SettingsDialog(dialogs::DialogMonitor& monitor, Prompter& prompter,
                               dialogs::AutostartPort& autostart, std::string programPath, QWidget* parent)
    : RulesDialog(parent), rules_(monitor, prompter, autostart, std::move(programPath)) {
    build();
    // Runs after build because showForm and the timing check read the form it fills.
    rules_.formLoad();
    // Below the system's controls, which keep their places; only where the
    // machine offers its alarm timing.
    if (rules_.form().timing) {
        // The window grows by the frame's height plus a 4-pixel gap, so the controls above keep
        // their places.
        setFixedSize(452, 236 + AlarmTimingFrame::kHeight + 4);
        timingFrame_ = new AlarmTimingFrame(rules_, this);
        timingFrame_->setGeometry(10, 234, 433, AlarmTimingFrame::kHeight);
    }
    // Centred after any resize, so the final size is what is centred.
    centreOnScreen(*this);
    showForm();
}

SettingsDialog::~SettingsDialog() {
    // A dialog destroyed without being closed still puts its intervals in force and saves.
    rules_.formUnload();
}

void SettingsDialog::build() {
    setWindowTitle(QStringLiteral("Settings -- Velmora V1.3"));
    setFont(dialogFont());
    setFixedSize(452, 236);
    setModal(true);
    // A fixed dialog: a title and a close button, nothing to maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    frame1_ = new QGroupBox(QStringLiteral("Polling Interval"), this);
    frame1_->setGeometry(10, 8, 191, 121);
    for (int i = 0; i < 3; ++i) {
        const auto k = static_cast<std::size_t>(i);
        label2_[k] = label(frame1_, kRowCaptions[k], 18, kRowTops[k] + 6);
        // The rules work out the new interval text. The edit is blocked while it is set, so the
        // change does not come back through textChanged as a typed edit.
        upDown_[k] = new SpinButtons(frame1_, [this, i](bool up) {
            const std::string text = rules_.spinPressed(i, up);
            const QSignalBlocker block(txtSec_[static_cast<std::size_t>(i)]);
            txtSec_[static_cast<std::size_t>(i)]->setText(QString::fromStdString(text));
        });
        upDown_[k]->setGeometry(75, kRowTops[k], 18, 24);
        upDown_[k]->setToolTip(QStringLiteral("Adjust %1 Polling Time Interval").arg(QLatin1String(kGroupNames[k])));
        txtSec_[k] = new QLineEdit(frame1_);
        txtSec_[k]->setGeometry(93, kRowTops[k], 30, 24);
        txtSec_[k]->setToolTip(QStringLiteral("%1 Polling Time Interval").arg(QLatin1String(kGroupNames[k])));
        QObject::connect(txtSec_[k], &QLineEdit::textChanged, this,
                         [this, i](const QString& text) { rules_.textChanged(i, text.toStdString()); });
        label1_[k] = label(frame1_, "Seconds", kSecondsLefts[k], kRowTops[k] + 6);
    }

    frame3_ = new QGroupBox(QStringLiteral("Option"), this);
    frame3_->setGeometry(10, 132, 191, 53);
    chkRun_ = new QCheckBox(QLatin1String(kRunCaption), frame3_);
    chkRun_->setGeometry(8, 18, 177, 23);
    chkRun_->setToolTip(QLatin1String(kRunTip));
    QObject::connect(chkRun_, &QCheckBox::toggled, this, [this](bool on) { rules_.setRunChecked(on); });

    frame2_ = new QGroupBox(QStringLiteral("Default Warning Thresholds"), this);
    frame2_->setGeometry(212, 6, 231, 179);
    // Each box first takes its design place; the columns can only be fitted once every caption
    // exists.
    for (int r = 0; r < dialogs::kResetRows; ++r) {
        const auto& place = kResetBoxes[static_cast<std::size_t>(r)];
        auto* box = new QCheckBox(QString::fromLatin1(place.caption), frame2_);
        box->setGeometry(place.left, place.top, place.width, 19);
        QObject::connect(box, &QCheckBox::toggled, this, [this, r](bool on) {
            rules_.setResetChecked(static_cast<dialogs::ResetRow>(r), on);
        });
        reset_[static_cast<std::size_t>(r)] = box;
    }
    fitResetColumns(reset_, frame2_->width());
    cmdDefault_ = dialogButton(frame2_, QStringLiteral("Reset to Default"),
                               QStringLiteral("Reset Select Warning Thresholds to Default Thresholds"));
    cmdDefault_->setGeometry(38, 146, 155, 23);
    QObject::connect(cmdDefault_, &QPushButton::clicked, this, [this] { rules_.resetClicked(closer()); });

    cmdOK_ = dialogButton(this, QStringLiteral("OK"), QStringLiteral("Close This Window"));
    cmdOK_->setGeometry(288, 200, 91, 25);
    QObject::connect(cmdOK_, &QPushButton::clicked, this, [this] { rules_.okClicked(closer()); });

    cmdCancel_ = dialogButton(
        this, QStringLiteral("Cancel"),
        QStringLiteral("Close This Window Without Changing the Intervals or the Start Option"));
    cmdCancel_->setGeometry(192, 200, 91, 25);
    QObject::connect(cmdCancel_, &QPushButton::clicked, this, [this] { rules_.cancelClicked(closer()); });
    // Beside OK, in its size, under the frames' left edge.
    cmdSensors_ = dialogButton(this, QStringLiteral("Sensors\u2026"),
                               QStringLiteral("Choose Which Sensor Each Channel Reads"));
    cmdSensors_->setGeometry(10, 200, 91, 25);
    // Disabled until setSensorsLauncher supplies a function; the lambda checks again in case an
    // empty one was set.
    cmdSensors_->setEnabled(false);
    QObject::connect(cmdSensors_, &QPushButton::clicked, this, [this] {
        if (!launchSensors_) return;
        launchSensors_();
        // The sensors chosen there may add or take away channels.
        rules_.refreshChannels();
        // Redrawn so that reset rows which appeared or vanished with the channels are shown or
        // hidden.
        showForm();
    });
    // In the room between Sensors… and Cancel, apart from both by OK's gap.
    cmdActions_ = dialogButton(this, QStringLiteral("Actions\u2026"),
                               QStringLiteral("What Velmon Does Beyond the Desktop When It Warns"));
    cmdActions_->setGeometry(106, 200, 81, 25);
    cmdActions_->setEnabled(false);
    QObject::connect(cmdActions_, &QPushButton::clicked, this, [this] {
        if (launchActions_) launchActions_();
    });
}

void SettingsDialog::setActionsLauncher(std::function<void()> launch) {
    launchActions_ = std::move(launch);
    // Passing an empty function disables the button again.
    cmdActions_->setEnabled(static_cast<bool>(launchActions_));
}

void SettingsDialog::setSensorsLauncher(std::function<void()> launch) {
    launchSensors_ = std::move(launch);
    cmdSensors_->setEnabled(static_cast<bool>(launchSensors_));
}

// Each control is blocked while it is set, so filling the form sends no edits back to the rules.
void SettingsDialog::showForm() {
    const auto& form = rules_.form();
    for (std::size_t i = 0; i < txtSec_.size(); ++i) {
        const QSignalBlocker block(txtSec_[i]);
        txtSec_[i]->setText(QString::fromStdString(form.txtSec[i]));
    }
    {
        const QSignalBlocker block(chkRun_);
        chkRun_->setChecked(form.chkRun);
    }
    for (std::size_t r = 0; r < reset_.size(); ++r) {
        const QSignalBlocker block(reset_[r]);
        reset_[r]->setChecked(form.resetChecked[r]);
        // Rows the rules mark invisible are hidden but stay in reset_, so the row indexes keep
        // their meaning.
        reset_[r]->setVisible(form.resetVisible[r]);
    }
}

}  // namespace velmon
