// The Sensors dialog's "Other sensors" tab on a desktop of today: every
// sensor beyond the twelve by device, junk listed unticked with its why, the
// user's changes written on OK only, and nothing cut off.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "FakeExtras.h"
#include "FakeMonitor.h"
#include "FakeSensorChoice.h"
#include "OtherSensorsPage.h"
#include "SensorsDialog.h"
#include "SettingsDialog.h"

namespace velmon {
namespace {

using namespace dialogs::testing;
using dialogs::FakeChoice;

// port supplies one live hwmon reading for amdgpu-pci-0300 temp1 at 56.000, which the page shows
// in its Now column.
class OtherSensorsDialogTest : public ::testing::Test {
protected:
    OtherSensorsDialogTest() {
        port.list = dialogs::listing("hwmon", "real", "sensor\ttemp\tamdgpu-pci-0300\ttemp1\tedge\t56.000\t-\n");
    }
    // Loads the desktop catalog before building the dialog, since without extras the dialog has no
    // tabs. It then switches to Other sensors and processes events so the layout is done. Clearing
    // writtenKeys last means tests see only writes made after opening. The caller owns the
    // returned dialog.
    std::unique_ptr<SensorsDialog> open() {
        m.loadExtras(kDesktopCatalog);
        auto d = dialogs::testing::shown<SensorsDialog>(m, port);
        d->tabs()->setCurrentWidget(d->otherSensors());
        QApplication::processEvents();
        m.store.writtenKeys.clear();
        return d;
    }
    // rfind with position 0 is a prefix test: counts the FakeMonitor log lines that start with
    // "extra ".
    [[nodiscard]] std::size_t extraCalls() const {
        return static_cast<std::size_t>(std::count_if(m.log.begin(), m.log.end(), [](const std::string& l) {
            return l.rfind("extra ", 0) == 0;
        }));
    }
    FakeMonitor m;
    FakeChoice port;
};

TEST_F(OtherSensorsDialogTest, TheBoardHasNoTabsAndTheDialogAsBefore) {
    // Built directly without loadExtras, the dialog has no tab widget and keeps its old height.
    auto d = std::make_unique<SensorsDialog>(m, port);
    d->show();
    EXPECT_EQ(d->tabs(), nullptr);
    EXPECT_EQ(d->otherSensors(), nullptr);
    EXPECT_EQ(d->height(), 446) << "it opens as it did";
}

TEST_F(OtherSensorsDialogTest, ListsEverySensorByDeviceJunkUntickedWithItsWhy) {
    auto d = open();
    EXPECT_EQ(d->tabs()->tabText(1), "Other sensors");
    EXPECT_EQ(d->tabs()->tabText(0), "Channels");
    OtherSensorsPage* page = d->otherSensors();
    QTreeWidget* list = page->list();
    // Headings are compared by position, so both their order and the number of children under each
    // matter.
    const std::vector<std::pair<QString, int>> headings{{"Processor", 1}, {"Graphics", 2}, {"Drives", 2}, {"Board", 3}};
    ASSERT_EQ(list->topLevelItemCount(), static_cast<int>(headings.size()));
    for (int h = 0; h < list->topLevelItemCount(); ++h) {
        EXPECT_EQ(list->topLevelItem(h)->text(0), headings[static_cast<std::size_t>(h)].first);
        EXPECT_EQ(list->topLevelItem(h)->childCount(), headings[static_cast<std::size_t>(h)].second);
    }
    // Watched by default: ticked. Junk, a switch and a drive without a limit: unticked, with why.
    for (int r : {Tccd1, GpuEdge, GpuFan, Nvme, Fan4}) {
        EXPECT_TRUE(page->watchBox(r)->isChecked()) << r;
        EXPECT_TRUE(page->watchBox(r)->isEnabled()) << r;
    }
    // These rows are unticked and disabled. Their tooltip carries one of two reasons, depending on
    // whether a threshold could be typed.
    for (int r : {Nvme2, Auxtin3, Intrusion}) {
        EXPECT_FALSE(page->watchBox(r)->isChecked()) << r;
        EXPECT_FALSE(page->watchBox(r)->isEnabled()) << r << ": nothing to watch it against";
        EXPECT_TRUE(page->item(r)->toolTip(OtherSensorsPage::Watched).contains("No threshold") ||
                    page->item(r)->toolTip(OtherSensorsPage::Watched).contains("never watched"))
            << r;
    }
    EXPECT_EQ(page->item(Auxtin3)->text(OtherSensorsPage::Why), "reads 127 C: not connected");
    EXPECT_EQ(page->item(Intrusion)->text(OtherSensorsPage::Why), "intrusion switch");
    // A row with no threshold field returns nullptr, so callers must check before using it.
    EXPECT_EQ(page->thresholdEdit(Intrusion), nullptr) << "a switch has no threshold";
    EXPECT_TRUE(page->watchBox(Nvme2)->toolTip().contains("No threshold: type one"));
    // The library's name as the placeholder; the value now from the live list; limits as a hint.
    EXPECT_EQ(page->nameEdit(GpuEdge)->text(), "");
    EXPECT_EQ(page->nameEdit(GpuEdge)->placeholderText(), "GPU edge");
    // The listing's 56.000 is shown with one decimal and a degree sign.
    EXPECT_EQ(page->item(GpuEdge)->text(OtherSensorsPage::Now), QString::fromUtf8("56.0 \u00b0C"));
    // The threshold field starts at the crit limit, 100, listed in the Limits column.
    EXPECT_EQ(page->thresholdEdit(GpuEdge)->text(), "100");
    EXPECT_EQ(page->item(GpuEdge)->text(OtherSensorsPage::Limits), "crit 100, emergency 105");
    EXPECT_EQ(page->item(Nvme)->text(OtherSensorsPage::Limits), "max 84.85, crit 84.85");
}

TEST_F(OtherSensorsDialogTest, TickingAndRenamingAreWrittenOnOkOnly) {
    auto d = open();
    OtherSensorsPage* page = d->otherSensors();
    QTest::mouseClick(page->watchBox(GpuEdge), Qt::LeftButton);
    EXPECT_FALSE(page->watchBox(GpuEdge)->isChecked());
    QTest::keyClicks(page->nameEdit(Fan4), "Rear fan");
    // Typing a threshold into Nvme2 enables its box, so the click below can tick it.
    QTest::keyClicks(page->thresholdEdit(Nvme2), "70");
    ASSERT_TRUE(page->watchBox(Nvme2)->isEnabled()) << "a threshold typed lets it be ticked";
    QTest::mouseClick(page->watchBox(Nvme2), Qt::LeftButton);
    EXPECT_EQ(extraCalls(), 0u) << "nothing before OK";
    // The monitor's own state is still watched; the page holds the change until OK.
    EXPECT_TRUE(m.extras().at(m.extras().find("amdgpu-pci-0300/temp1")).state.watched);

    QTest::mouseClick(d->cmdOK(), Qt::LeftButton);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    // Keys take the form Sensor.<sensor id>.<field>, and an unticked box is stored as "False".
    EXPECT_EQ(m.store.values["Sensor.amdgpu-pci-0300/temp1.Watch"], "False");
    EXPECT_EQ(m.store.values["Sensor.nct6798-isa-0290/fan4.Name"], "Rear fan");
    EXPECT_EQ(m.store.values["Sensor.nvme-pci-0200/temp1.Threshold"], "70");
    EXPECT_FALSE(m.extras().at(m.extras().find("amdgpu-pci-0300/temp1")).state.watched);
    EXPECT_TRUE(m.extras().at(m.extras().find("nvme-pci-0200/temp1")).state.watched);
    // Four edits were made above, and four extra calls are expected.
    EXPECT_EQ(extraCalls(), 4u);
}

TEST_F(OtherSensorsDialogTest, CancelChangesNothing) {
    auto d = open();
    OtherSensorsPage* page = d->otherSensors();
    QTest::mouseClick(page->watchBox(Nvme), Qt::LeftButton);
    QTest::keyClicks(page->nameEdit(GpuEdge), "Graphics card");
    QTest::mouseClick(d->cmdCancel(), Qt::LeftButton);
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_EQ(extraCalls(), 0u);
    // writtenKeys was cleared when the dialog opened, so any Sensor. key here would have come from
    // this session.
    for (const auto& key : m.store.writtenKeys) EXPECT_NE(key.rfind("Sensor.", 0), 0u) << key;
    // The extra keeps its catalog name.
    EXPECT_EQ(m.extras().at(m.extras().find("amdgpu-pci-0300/temp1")).name(), "GPU edge");
}

TEST_F(OtherSensorsDialogTest, AThresholdThatDoesNotReadKeepsTheDialogOpenAndSaysSo) {
    auto d = open();
    // Starts on the Channels tab so the test can see OK bring the Other sensors tab back.
    d->tabs()->setCurrentIndex(0);
    QTest::keyClicks(d->otherSensors()->thresholdEdit(Nvme2), "warm");
    QTest::mouseClick(d->cmdOK(), Qt::LeftButton);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->tabs()->currentWidget(), d->otherSensors()) << "the tab with the fault comes up";
    EXPECT_TRUE(d->status()->text().startsWith("NVMe drive 2: \"warm\" is no threshold")) << d->status()->text().toStdString();
    // Nothing reached the sensor choice port either: the unreadable threshold stops OK before any
    // write.
    EXPECT_TRUE(port.saved.empty());
    EXPECT_EQ(extraCalls(), 0u);
}

// Laid out by Qt: every label, box and text whole at the size it opens with
// (on the smallest screen the tests have), and more rows when larger.
TEST_F(OtherSensorsDialogTest, NothingIsCutOffAndTheListGrows) {
    auto d = open();
    OtherSensorsPage* page = d->otherSensors();
    QTreeWidget* list = page->list();
    EXPECT_GE(d->width(), 700);
    EXPECT_GE(d->height(), 446);
    QHeaderView* header = list->header();
    for (int r = 0; r < static_cast<int>(m.extras().size()); ++r) {
        QCheckBox* box = page->watchBox(r);
        EXPECT_GE(box->width(), box->sizeHint().width()) << r << " " << box->text().toStdString();
        for (int c : {OtherSensorsPage::Now, OtherSensorsPage::Limits, OtherSensorsPage::Why}) {
            const QString t = page->item(r)->text(c);
            // Allows 6 pixels of cell padding beyond the text's advance within its header section.
            EXPECT_LE(list->fontMetrics().horizontalAdvance(t) + 6, header->sectionSize(c))
                << r << " column " << c << ": " << t.toStdString();
        }
        if (QLineEdit* t = page->thresholdEdit(r)) {
            EXPECT_GE(t->height(), t->minimumSizeHint().height()) << r;
            // Maps the edit's origin into viewport coordinates, so the whole field must be visible
            // without scrolling.
            const QRect cell(t->mapTo(list->viewport(), QPoint(0, 0)), t->size());
            EXPECT_TRUE(list->viewport()->rect().contains(cell)) << r;
        }
        EXPECT_GE(page->nameEdit(r)->height(), page->nameEdit(r)->minimumSizeHint().height()) << r;
    }
    const QRect ok(d->cmdOK()->mapTo(d.get(), QPoint(0, 0)), d->cmdOK()->size());
    EXPECT_TRUE(d->rect().contains(ok));
    const int before = list->viewport()->height();
    // Growing the dialog by 300 in height must give the list more than 200 of it, so the list
    // takes most of the added room.
    d->resize(d->width() + 200, d->height() + 300);
    QApplication::processEvents();
    EXPECT_GT(list->viewport()->height(), before + 200);
}

TEST_F(OtherSensorsDialogTest, ResetToDefaultInSettingsResetsTheExtrasThresholds) {
    // A saved 70 overrides the catalog's 84.85 when the extras load; the reset below brings back
    // 84.85 and stores an empty value.
    m.store.values["Sensor.nvme-pci-0100/temp1.Threshold"] = "70";
    m.loadExtras(kDesktopCatalog);
    FakePrompter prompter(m.log);
    FakeAutostart autostart(m.log);
    SettingsDialog d(m, prompter, autostart, "/usr/bin/velmon");
    d.show();
    // Holds a reference into the monitor's extras, so reading it after the click shows the reset
    // state.
    const auto& nvme = m.extras().at(m.extras().find("nvme-pci-0100/temp1"));
    ASSERT_EQ(nvme.state.threshold->upper, 70.0F);
    QTest::mouseClick(d.cmdDefault(), Qt::LeftButton);
    EXPECT_FLOAT_EQ(nvme.state.threshold->upper, 84.85F);
    EXPECT_EQ(m.store.values["Sensor.nvme-pci-0100/temp1.Threshold"], "");
    EXPECT_EQ(prompter.message, "All select warning thresholds have been reset to default thresholds.");
    // After the reset and its message, the Settings dialog closes.
    EXPECT_FALSE(d.isVisible());
}

}  // namespace
}  // namespace velmon
