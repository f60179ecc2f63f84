/*
 * Gives the panel's drawn channel pictures and hot areas a voice for screen readers through Qt's
 * accessibility framework. A ChannelAccess holds one picture's reading, thresholds, range, absence
 * note and alarm flag. Its setters drop repeated values, and only while a client is active do they
 * post value and description events on the picture. panelInterface, installed once as a factory,
 * builds a read-only value interface for each PictureBox that has a ChannelAccess and a pressable
 * button for each HotArea. The value interface finds the ChannelAccess again through the box at
 * every query.
 */
#include "Accessibility.h"

#include "AlarmNotice.h"
#include "Controls.h"
#include "PictureBox.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace velmon::window {

ChannelAccess::ChannelAccess(QWidget* picture, SensorChannel channel) : picture_(picture), channel_(channel) {
    // The name is set once, here. The reading stays NaN, so it says "no reading" until setReading
    // is called.
    picture->setAccessibleName(QString::fromLatin1(channelName(channel)));
}

void ChannelAccess::setThresholds(float lower, float upper) {
    // Exact comparison: handing in the same pair again posts nothing. Thresholds change the
    // sentence but not the number, so only a description event follows.
    if (lower == lower_ && upper == upper_) return;
    lower_ = lower;
    upper_ = upper;
    changed(false);
}

void ChannelAccess::setReading(float value) {
    // NaN equals nothing: a lost reading stays lost without a word.
    if (value == value_ || (std::isnan(value) && std::isnan(value_))) return;
    value_ = value;
    changed(true);
}

void ChannelAccess::setAbsent(const QString& note) {
    // Repeating the same note while already absent posts nothing; a new note is still reported.
    if (absent_ && note == note_) return;
    absent_ = true;
    note_ = note;
    changed(true);
}

void ChannelAccess::setPresent() {
    if (!absent_) return;
    absent_ = false;
    note_.clear();
    changed(true);
}

void ChannelAccess::setAlarm(bool on) {
    // alarm_ is kept even with no client listening, so a later description() still carries the
    // warning.
    if (on == alarm_) return;
    alarm_ = on;
    if (!QAccessible::isActive()) return;
    QAccessibleEvent described(picture_, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&described);
    // The description event goes out both ways; an Alert is raised only when the alarm turns on.
    if (!on) return;
    QAccessibleEvent alert(picture_, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

QString ChannelAccess::valueText() const {
    // Absence wins over the value: an absent channel whose stale value is 3 still returns its
    // note.
    if (absent_) return note_;
    if (std::isnan(value_)) return QStringLiteral("no reading");
    return QString::fromStdString(readingSentence(channel_, value_, lower_, upper_));
}

QString ChannelAccess::description() const {
    if (!alarm_) return valueText();
    return valueText() + QStringLiteral(". ") + QString::fromLatin1(kTipWarning);
}

void ChannelAccess::changed(bool valueMoved) {
    // Nobody listening: nothing is made or sent.
    if (!QAccessible::isActive()) return;
    if (valueMoved) {
        // The value goes out empty while absent or NaN, matching what currentValue answers.
        QAccessibleValueChangeEvent moved(picture_, hasReading() ? QVariant(value_) : QVariant());
        QAccessible::updateAccessibility(&moved);
    }
    QAccessibleEvent described(picture_, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&described);
}

namespace {

// A dial, gauge or bar: a read-only value with the channel's name. The box
// is asked anew each time, as it may be on its way out when a reader asks.
class ChannelAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    ChannelAccessible(PictureBox* picture, SensorChannel channel)
        : QAccessibleWidget(picture, kindOf(channel) == ChannelKind::Fan ? QAccessible::Dial : QAccessible::ProgressBar) {}

    QString text(QAccessible::Text t) const override {
        const ChannelAccess* a = access();
        // With the box gone or for other kinds such as Name, the widget's own text answers, which
        // includes the accessible name set by ChannelAccess.
        if (a && t == QAccessible::Value) return a->valueText();
        if (a && t == QAccessible::Description) return a->description();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QVariant currentValue() const override {
        const ChannelAccess* a = access();
        return a && a->hasReading() ? QVariant(a->value()) : QVariant();
    }
    // Ignored: the state is always read-only, so no reader changes a reading.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override {
        const ChannelAccess* a = access();
        return a ? QVariant(a->maximum()) : QVariant();
    }
    QVariant minimumValue() const override {
        const ChannelAccess* a = access();
        return a ? QVariant(a->minimum()) : QVariant();
    }
    QVariant minimumStepSize() const override { return 0; }

private:
    [[nodiscard]] const ChannelAccess* access() const {
        // Fails to null if the object is no longer a PictureBox, and callers then answer empty
        // values.
        const auto* box = dynamic_cast<const PictureBox*>(object());
        return box ? box->channelAccess() : nullptr;
    }
};

// A page button or an oval: pressing it is a click on it.
class HotAreaAccessible : public QAccessibleWidget {
public:
    explicit HotAreaAccessible(HotArea* area) : QAccessibleWidget(area, QAccessible::Button) {}

    QStringList actionNames() const override {
        // The press action comes first, ahead of any the widget itself offers.
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (name != pressAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        // Goes through click(), so a disabled area ignores the reader's press as it ignores the
        // keyboard.
        static_cast<HotArea*>(widget())->click();
    }
};

// Returns null for any other object, and for a box without a ChannelAccess, which leaves them to
// Qt's other factories or its default interfaces.
QAccessibleInterface* panelInterface(const QString&, QObject* object) {
    if (auto* box = dynamic_cast<PictureBox*>(object)) {
        if (const ChannelAccess* access = box->channelAccess()) return new ChannelAccessible(box, access->channel());
        return nullptr;
    }
    if (auto* area = dynamic_cast<HotArea*>(object)) return new HotAreaAccessible(area);
    return nullptr;
}

}  // namespace

void installPanelAccessibility() {
    // A static local is initialised once, so repeated calls never install the factory twice.
    static const bool installed = [] {
        QAccessible::installFactory(&panelInterface);
        return true;
    }();
    static_cast<void>(installed);
}

}  // namespace velmon::window
