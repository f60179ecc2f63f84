/*
 * Checks WarningsDialog, a modeless window that rebuilds a table of warning-log lines from a
 * reader callback each time it is shown or refreshed. Each line is split into time, channel,
 * event, value, threshold and lasted columns, with times shown in the viewer's zone. A later
 * "normal" line gives the duration of the warning it ended, action lines span the rest of their
 * row, and a line that does not parse is shown whole in the Channel column. The channel filter and
 * the copy to the clipboard act on what is visible or selected.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

#include <cstdlib>
#include <ctime>

#include "WarningsDialog.h"

namespace velmon {
namespace {

// The viewer's zone for one test: the table speaks it, not the line's.
struct Zone {
    // Sets TZ for the test's lifetime and calls tzset so local-time conversion uses it at once.
    // The destructor restores the earlier value, or unsets TZ when there was none.
    explicit Zone(const char* tz) {
        if (const char* old = std::getenv("TZ")) before = old, had = true;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~Zone() {
        if (had) ::setenv("TZ", before.c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
    // TZ as it was before the test, used only when had is true.
    std::string before;
    bool had = false;
};

// Returns the text of one cell, which must hold an item, since QTableWidget::item gives null for
// an empty cell.
QString cell(const WarningsDialog& d, int row, int column) { return d.table()->item(row, column)->text(); }

TEST(WarningsDialog, ATableNewestFirstReadAnewOnShow) {
    // POSIX zone 5 h 30 min ahead of UTC: 09:12:21+01:00 is 08:12:21 UTC, shown here as 13:42:21,
    // whatever offset the line carries.
    const Zone zone("IST-5:30");
    std::vector<std::string> lines{
        "2026-12-13T09:12:21+01:00 normal CPU Fan: 3100 RPM, threshold 2800 RPM, peak 0 RPM, lasted 2 min 10 s",
        "2026-12-14T01:41:11+00:00 warning Edge (amdgpu-virtual-0/temp2): 99 \u00B0C, threshold 95 \u00B0C",
        "2026-12-13T09:10:11+01:00 warning CPU Fan: 900 RPM, threshold 2800 RPM"};
    // The reader captures lines by reference, so clearing lines later changes what the next show
    // reads.
    WarningsDialog dialog([&] { return lines; }, "/home/u/.local/state/Velmon/warnings.log");
    EXPECT_EQ(dialog.windowTitle(), "Warnings");
    EXPECT_FALSE(dialog.isModal());
    dialog.show();
    ASSERT_EQ(dialog.table()->rowCount(), 3);
    using W = WarningsDialog;
    EXPECT_EQ(cell(dialog, 0, W::Time), "2026-12-13 13:42:21");
    // Rows keep the reader's order. The normal line's peak joins its value, and the Edge channel's
    // bracketed sensor path moves into a tooltip.
    EXPECT_EQ(cell(dialog, 0, W::Channel), "CPU Fan");
    EXPECT_EQ(cell(dialog, 0, W::Event), "Back to normal");
    EXPECT_EQ(cell(dialog, 0, W::Value), "3100 RPM (peak 0 RPM)");
    EXPECT_EQ(cell(dialog, 0, W::Threshold), "2800 RPM");
    EXPECT_EQ(cell(dialog, 1, W::Time), "2026-12-14 07:11:11");
    EXPECT_EQ(cell(dialog, 1, W::Channel), "Edge");
    EXPECT_EQ(dialog.table()->item(1, W::Channel)->toolTip(), "amdgpu-virtual-0/temp2");
    EXPECT_EQ(cell(dialog, 1, W::Lasted), "");
    EXPECT_EQ(cell(dialog, 2, W::Event), "Warning");
    // The warning's Lasted cell takes the 2 min 10 s from the normal line for the same channel in
    // row 0.
    EXPECT_EQ(cell(dialog, 2, W::Lasted), "2 min 10 s");
    bool named = false;
    for (const QLabel* l : dialog.findChildren<QLabel*>())
        named = named || l->text() == "Logged in /home/u/.local/state/Velmon/warnings.log";
    EXPECT_TRUE(named);
    // Every column is as wide as its widest text: nothing is cut off.
    for (int c = 0; c + 1 < W::Columns; ++c)
        for (int row = 0; row < 3; ++row)
            EXPECT_GE(dialog.table()->columnWidth(c),
                      dialog.table()->fontMetrics().horizontalAdvance(cell(dialog, row, c)));
    // The loop above checks every column but the last, and the window must fit the whole header
    // length.
    EXPECT_GE(dialog.width(), dialog.table()->horizontalHeader()->length());

    dialog.hide();
    lines.clear();
    // Shown again with an empty reader, the table hides and the noWarnings label takes its place.
    dialog.show();
    EXPECT_FALSE(dialog.table()->isVisible());
    EXPECT_TRUE(dialog.findChild<QLabel*>("noWarnings")->isVisible());
    EXPECT_EQ(dialog.findChild<QLabel*>("noWarnings")->text(), "No warnings recorded.");
}

// What an action said runs on across the cells after its event; a long one
// does not widen the Value column and push the threshold out of sight.
TEST(WarningsDialog, AnActionsWordsDoNotWidenTheValueColumn) {
    const std::string failed = "action the push to http://127.0.0.1:1/\u2026 failed: Failed to connect to 127.0.0.1 "
                               "port 1 after 2 ms: Couldn't connect to server; Velmon tries again for up to 10 minutes";
    const std::vector<std::string> lines{"2026-12-13T09:10:12+01:00 " + failed,
                                         "2026-12-13T09:10:11+01:00 warning CPU Fan: 900 RPM, threshold 2800 RPM"};
    WarningsDialog dialog([&] { return lines; }, "warnings.log");
    dialog.show();
    using W = WarningsDialog;
    ASSERT_EQ(dialog.table()->rowCount(), 2);
    EXPECT_EQ(cell(dialog, 0, W::Event), "Action");
    // The action's Value cell spans from Value to the last column, so its text runs across
    // Threshold and Lasted.
    EXPECT_EQ(dialog.table()->columnSpan(0, W::Value), W::Columns - W::Value);
    const QFontMetrics fm = dialog.table()->fontMetrics();
    // The Value column stays narrower than half the action text, yet still fits the warning's own
    // value.
    EXPECT_LT(dialog.table()->columnWidth(W::Value), fm.horizontalAdvance(cell(dialog, 0, W::Value)) / 2);
    EXPECT_GE(dialog.table()->columnWidth(W::Value), fm.horizontalAdvance(cell(dialog, 1, W::Value)));
    // The whole raw line, timestamp included, is the tooltip.
    EXPECT_EQ(dialog.table()->item(0, W::Value)->toolTip().toStdString(), lines[0]);
}

TEST(WarningsDialog, FilterByChannelSurvivesARefreshAndCopyTakesWhatIsShown) {
    std::vector<std::string> lines{
        "2026-12-13T09:12:21+01:00 normal CPU Fan: 3100 RPM, threshold 2800 RPM, peak 0 RPM, lasted 2 min 10 s",
        "2026-12-13T09:11:00+01:00 warning +5V: 5.9 V, thresholds 4.5 V and 5.5 V",
        "2026-12-13T09:10:11+01:00 warning CPU Fan: 900 RPM, threshold 2800 RPM",
        "a line of someone else's"};
    WarningsDialog dialog([&] { return lines; }, "");
    dialog.show();
    QComboBox* filter = dialog.filter();
    // The unparsed last line adds no filter entry.
    ASSERT_EQ(filter->count(), 3);  // all, +5V, CPU Fan
    EXPECT_EQ(filter->itemText(0), "All channels");
    filter->setCurrentIndex(filter->findText("CPU Fan"));
    const auto shown = [&] {
        std::vector<int> rows;
        for (int r = 0; r < dialog.table()->rowCount(); ++r)
            if (!dialog.table()->isRowHidden(r)) rows.push_back(r);
        return rows;
    };
    // The +5V row (1) and the foreign line (3) are hidden.
    EXPECT_EQ(shown(), (std::vector<int>{0, 2}));

    lines.insert(lines.begin(), "2026-12-13T09:13:00+01:00 normal +5V: 5.0 V, thresholds 4.5 V and 5.5 V, peak 5.9 V, "
                                "lasted 2 min 0 s");
    // Inserting a line at the front shifts the CPU Fan rows to 1 and 3, and the filter's choice
    // survives the rebuild.
    dialog.refresh();
    EXPECT_EQ(filter->currentText(), "CPU Fan");
    EXPECT_EQ(shown(), (std::vector<int>{1, 3}));

    // With no row selected, copy takes the header and every visible row as tab-separated lines.
    dialog.copy();
    const QStringList copied = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(copied.size(), 3);
    EXPECT_EQ(copied[0], "Time\tChannel\tEvent\tValue\tThreshold\tLasted");
    EXPECT_TRUE(copied[1].contains("\tCPU Fan\tBack to normal\t3100 RPM (peak 0 RPM)\t2800 RPM\t2 min 10 s"))
        << copied[1].toStdString();
    EXPECT_TRUE(copied[2].contains("\tCPU Fan\tWarning\t900 RPM\t2800 RPM\t2 min 10 s")) << copied[2].toStdString();

    filter->setCurrentIndex(0);
    // All channels shows all five rows, the foreign line among them.
    EXPECT_EQ(shown().size(), 5U);
    dialog.table()->selectRow(2);
    // With row 2 selected, copy takes the header and that row only.
    dialog.copy();
    const QStringList one = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(one.size(), 2);
    // Two thresholds print as a range joined by an en dash, and the +5V warning's Lasted comes
    // from the inserted normal line.
    EXPECT_TRUE(one[1].contains("\t+5V\tWarning\t5.9 V\t4.5 V \u2013 5.5 V\t2 min 0 s")) << one[1].toStdString();
    // Someone else's line is there, whole.
    EXPECT_EQ(cell(dialog, 4, WarningsDialog::Channel), "a line of someone else's");
}

}  // namespace
}  // namespace velmon
