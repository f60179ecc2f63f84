// The page of the sensors beyond the twelve: every watched sensor and every
// one shown without a limit to trust, framed by device (Processor, Graphics,
// Drives, Board, Battery), each row its name, reading and threshold, with the
// Summary's lamp and blink while it warns. Thresholds step on small spin
// arrows; a list longer than the page scrolls. Reached by the "Sensors" oval,
// which is there only while the page has something to list.
#pragma once

#include "AlarmMarks.h"
#include "Controls.h"
#include "ExtraSensors.h"
#include "PageParts.h"
#include "PictureBox.h"
#include "ScrollParts.h"
#include "SensorsOval.h"

#include <QTimer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmon::window {

// One step of a threshold on its spin arrows: a temperature's upper end in
// whole degrees, a fan's lower end in 100 RPM, a voltage band's lower or upper
// end in 0.05 V, each to the next whole step. Nothing at a bound (or where a
// band's ends would meet).
std::optional<ExtraThreshold> extraThresholdStep(ExtraKind kind, const ExtraThreshold& now, bool up,
                                                 bool upperEnd = false);

// The sensors the page lists: never junk nor the kinds without a threshold,
// unless the user chose to watch one.
bool listedOnPage(const ExtraChannel& channel);

class SensorsPage : public WindowPage {
public:
    // Makes its own panel (the core's page panel 4) and the Sensors oval on window.
    SensorsPage(QWidget* window, PageHooks& hooks, ControlTable& controls);
    ~SensorsPage() override;

    void show(const ExtraChannels& extras, int channel);
    // Its oval held down while this page is on show.
    void pageOnShow(int page) override;

    [[nodiscard]] PictureBox* panel() const { return panel_; }
    [[nodiscard]] SensorsOval* oval() const { return oval_; }
    [[nodiscard]] bool hasRows() const { return !rows_.empty(); }

    // One tick of the 700 ms blink of the rows in warning.
    void blink();
    [[nodiscard]] bool blinking() const { return blink_->isActive(); }

    // For the tests and the screenshots.
    struct RowView {
        int channel;
        QString heading, name, value, threshold;
        bool lampOn, valueShown, spins;
        QRect nameBox, valueBox, thresholdBox;  // in the row's frame
    };
    [[nodiscard]] std::vector<RowView> rows() const;
    [[nodiscard]] QWidget* spin(int channel, bool upperEnd = false) const;
    [[nodiscard]] QWidget* rowValue(int channel) const;
    [[nodiscard]] QWidget* rowName(int channel) const;
    [[nodiscard]] int scrollOffset() const { return offset_; }
    [[nodiscard]] int scrollRange() const;
    void scrollBy(int pixels);
    [[nodiscard]] QWidget* viewport() const { return viewport_; }
    [[nodiscard]] QWidget* scrollArrows() const { return scroll_; }

private:
    struct Row {
        int channel = 0;
        std::string id;
        ExtraKind kind = ExtraKind::Temp;
        QString heading;
        TextLabel* name = nullptr;
        TextLabel* value = nullptr;
        TextLabel* threshold = nullptr;
        std::unique_ptr<AlarmRowMark> mark;
        QWidget* lower = nullptr;  // the spin of a fan's or a temperature's threshold, a band's lower end
        QWidget* upper = nullptr;  // a band's upper end
        std::optional<ExtraThreshold> set;
        bool alarm = false;
    };
    void rebuild(const ExtraChannels& extras);
    void refresh(Row& row, const ExtraChannel& channel, bool building);
    void bringIntoView(const Row& row);
    void step(Row& row, bool up, bool upperEnd);
    void placeSheet();
    [[nodiscard]] Row* row(int channel);
    [[nodiscard]] const Row* row(int channel) const;

    // A click (not a drag) on a row's name or reading: its history.
    class RowClicks;
    std::unique_ptr<RowClicks> clicks_;
    PageHooks& hooks_;
    PictureBox* panel_;
    SensorsOval* oval_;
    WheelArea* viewport_;
    QWidget* sheet_ = nullptr;
    ScrollArrows* scroll_;
    TextLabel* none_;
    QTimer* blink_;
    bool blinkShown_ = true;
    int offset_ = 0;
    std::vector<int> listed_;
    std::vector<Row> rows_;
};

}  // namespace velmon::window
