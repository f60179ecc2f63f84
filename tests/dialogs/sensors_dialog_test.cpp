// The Sensors dialog's widgets over its rules, and the Settings button that opens it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "FakeMonitor.h"
#include "FakeSensorChoice.h"
#include "SensorsDialog.h"
#include "SettingsDialog.h"

namespace velmon {
namespace {

using dialogs::FakeChoice;
using dialogs::testing::FakeMonitor;

// Settings over a fake monitor, made but not shown.
struct SettingsSensorsButton : ::testing::Test {
    // Builds Settings over the fixture's fakes without showing it, so a test can set up the
    // monitor and the launcher first.
    std::unique_ptr<SettingsDialog> make() {
        return std::make_unique<SettingsDialog>(m, prompter, autostart, "/usr/bin/velmon");
    }
    FakeMonitor m;
    dialogs::testing::FakePrompter prompter{m.log};
    dialogs::testing::FakeAutostart autostart{m.log};
};

// A Sensors dialog over a listing, shown.
struct SensorsDialogWidgets : ::testing::Test {
    // The listing is set on the fake port before the dialog is built and shown, since the dialog
    // reads it while opening.
    std::unique_ptr<SensorsDialog> open(const std::string& listing) {
        port.list = listing;
        return dialogs::testing::shown<SensorsDialog>(m, port);
    }
    FakeMonitor m;
    FakeChoice port;
};

// The Sensors button has OK's size, is disabled until a launcher is set, and one click runs the
// launcher once while Settings stays visible.
TEST_F(SettingsSensorsButton, SitsBesideOkAndOpensTheLauncherGiven) {
    auto d = make();
    d->show();
    EXPECT_EQ(d->cmdSensors()->text(), QString::fromUtf8("Sensors\u2026"));
    EXPECT_EQ(d->cmdSensors()->geometry(), QRect(10, 200, 91, 25));
    EXPECT_EQ(d->cmdSensors()->size(), d->cmdOK()->size());
    EXPECT_FALSE(d->cmdSensors()->isEnabled()) << "nothing to open";
    int opened = 0;
    d->setSensorsLauncher([&opened] { ++opened; });
    QTest::mouseClick(d->cmdSensors(), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(d->isVisible()) << "Settings stays open beneath";
}

// Channel 4 is a temperature and has no multiplier field, while channel 9 has one; OK writes only
// the two changed channels in one save, with the factor as " * 6", reloads once and accepts the
// dialog.
TEST_F(SensorsDialogWidgets, OffersTheSensorsOfEachKindAndSavesThePick) {
    auto d = open(dialogs::listing("hwmon", "real"));
    EXPECT_EQ(d->windowTitle(), "Sensors -- Velmora V1.3");
    EXPECT_EQ(d->sensorList()->topLevelItemCount(), 5);
    EXPECT_EQ(d->sensorList()->topLevelItem(2)->text(2), "Composite");
    EXPECT_EQ(d->sensorList()->topLevelItem(3)->text(4), "Mainboard Temp");
    QComboBox* mb = d->channelChoice(4);
    EXPECT_EQ(mb->count(), 4);
    EXPECT_EQ(mb->currentText(), "automatic (nct6775-isa-0290/temp1)");
    EXPECT_EQ(d->factor(4), nullptr) << "a temperature has no multiplier";
    ASSERT_NE(d->factor(9), nullptr);
    // findData picks the entry by the stored sensor id, not by its shown text.
    mb->setCurrentIndex(mb->findData(QStringLiteral("nvme-pci-0100/temp1")));
    d->factor(9)->setText(QStringLiteral("6"));
    QComboBox* in4 = d->channelChoice(9);
    in4->setCurrentIndex(in4->findData(QStringLiteral("nct6775-isa-0290/in4")));
    QTest::mouseClick(d->cmdOK(), Qt::LeftButton);
    ASSERT_EQ(port.saved.size(), 1u);
    EXPECT_EQ(port.saved[0], "mb_temp = nvme-pci-0100/temp1\nin4 = nct6775-isa-0290/in4 * 6\n");
    EXPECT_EQ(port.reloads, 1);
    EXPECT_EQ(d->result(), QDialog::Accepted);
}

// With the port refusing to save, OK leaves the dialog open and puts the refusal in the status
// line; a label whose bytes are not UTF-8 gets a tooltip on its row.
TEST_F(SensorsDialogWidgets, AFailedSaveStaysOpenWithItsWords) {
    port.refuse = true;
    auto d = open(dialogs::listing("hwmon", "real", "sensor\ttemp\tacpitz-acpi-0\ttemp1\tZone \xe4\t44.000\t-\n"));
    EXPECT_FALSE(d->sensorList()->topLevelItem(5)->toolTip(2).isEmpty()) << "a label that is not UTF-8 is said";
    d->channelChoice(1)->setCurrentIndex(1);  // none
    QTest::mouseClick(d->cmdOK(), Qt::LeftButton);
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(d->status()->text().startsWith("zorv.conf was not changed: cannot write")) << d->status()->text().toStdString();
}

// A change made in Sensors shows in Settings at once: the reset box of a
// channel that came goes up, that of one that went comes down.
TEST_F(SettingsSensorsButton, SettingsFollowsAChangeOfSensors) {
    m.present[4] = false;  // no board temperature yet
    auto d = make();
    // The launcher changes which channels are present, as a Sensors dialog would; the boxes follow
    // as soon as the click returns, so Settings must read presence again after running it.
    d->setSensorsLauncher([this] {
        m.present[4] = true;
        m.present[8] = false;  // +5V
    });
    d->show();
    EXPECT_FALSE(d->resetBox(dialogs::ResetRow::MbTemp)->isVisible());
    EXPECT_TRUE(d->resetBox(dialogs::ResetRow::V5)->isVisible());
    QTest::mouseClick(d->cmdSensors(), Qt::LeftButton);
    EXPECT_TRUE(d->resetBox(dialogs::ResetRow::MbTemp)->isVisible());
    EXPECT_FALSE(d->resetBox(dialogs::ResetRow::V5)->isVisible());
}

// On a source other than hwmon every channel choice is disabled and the status says why.
TEST_F(SensorsDialogWidgets, OnTheSimulatedBoardTheRowsCannotBeChanged) {
    auto d = open(dialogs::listing("sim", "other"));
    for (int c = 0; c < kChannelCount; ++c) EXPECT_FALSE(d->channelChoice(c)->isEnabled()) << c;
    EXPECT_TRUE(d->status()->text().contains("real sensors (hwmon) only"));
}

// Resizable and laid out: a larger window shows whole combo texts and more
// rows; switches and flags are not listed.
TEST_F(SensorsDialogWidgets, GrowsToShowWholeNamesAndListsSensorsOnly) {
    // Two switch lines of kind "other" are added, yet the list keeps its five sensors and no row's
    // second column begins with "int".
    auto d = open(dialogs::listing("hwmon", "real",
                                   "sensor\tother\tnct6775-isa-0290\tintrusion0\tintrusion0\t1.000\t-\n"
                                   "sensor\tother\tnct6775-isa-0290\tbeep_enable\tbeep_enable\t0.000\t-\n"));
    // It opens as high as before and wide enough for every choice shown.
    EXPECT_EQ(d->height(), 446);
    EXPECT_GE(d->width(), 700);
    for (int c = 0; c < kChannelCount; ++c) {
        QComboBox* combo = d->channelChoice(c);
        // Each choice must be at least as wide as its current text plus 24 pixels.
        EXPECT_GE(combo->width(), combo->fontMetrics().horizontalAdvance(combo->currentText()) + 24)
            << c << " " << combo->currentText().toStdString();
    }
    // The minimum lies below the opening width and the maximum well above it, so the dialog can
    // shrink as well as grow.
    EXPECT_LT(d->minimumSize().width(), 700);
    EXPECT_GT(d->maximumSize().width(), 1200);
    auto* list = d->findChild<QTreeWidget*>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->topLevelItemCount(), 5);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        EXPECT_NE(list->topLevelItem(i)->text(1).left(3), "int") << i;
    // The list's visible height before the resize, to compare with after.
    const int rowsBefore = list->viewport()->height();
    d->resize(1200, 700);
    // Pending events are processed so the layout applies the resize before anything is measured.
    QApplication::processEvents();
    // Growing the height from 446 to 700 adds 254 pixels, of which the list must get more than
    // 200.
    EXPECT_GT(list->viewport()->height(), rowsBefore + 200);
    for (int c = 0; c < kChannelCount; ++c) {
        QComboBox* combo = d->channelChoice(c);
        const int need = combo->fontMetrics().horizontalAdvance(combo->currentText());
        EXPECT_GE(combo->width(), need + 24) << c << " " << combo->currentText().toStdString();
        // The tooltip ends with the current text, so a clipped choice can still be read.
        EXPECT_TRUE(combo->toolTip().endsWith(combo->currentText())) << c;
        // Every control stays inside the dialog.
        const QRect r(combo->mapTo(d.get(), QPoint(0, 0)), combo->size());
        // The combo's rectangle is mapped into dialog coordinates to check that it lies wholly
        // inside.
        EXPECT_TRUE(d->rect().contains(r)) << c;
    }
}

}  // namespace
}  // namespace velmon
