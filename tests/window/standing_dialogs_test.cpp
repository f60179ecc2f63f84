// The panel and Velmon's other windows: while a dialog, a question or a
// window of its own stands, the panel is not topmost (so it never hides one),
// and it is again once the last has gone, however it went. A panel asked for
// while a modal dialog waits comes up when that is answered.
#include "LazyMainWindow.h"
#include "MainWindow.h"
#include "StandingDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace velmon {
namespace {

using window::LazyMainWindow;
using window::StandingDialogs;

void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

class StandingDialogsTest : public ::testing::Test {
protected:
    StandingDialogsTest() { panel.layOut({1, 1, 1}, 1.0); }
    ~StandingDialogsTest() override { panel.hideWindow(); }
    bool topmost() { return panel.window().isTopmost(); }

    LazyMainWindow panel;
    StandingDialogs standing{panel};
};

TEST_F(StandingDialogsTest, EachKindOfWindowByWhetherItStandsOverThePanel) {
    struct Kind {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
        bool stands;
    };
    const std::vector<Kind> kinds{
        {"modal dialog",
         [] {
             auto d = std::make_unique<QDialog>();
             d->setModal(true);
             return d;
         },
         true},
        {"dialog", [] { return std::make_unique<QDialog>(); }, true},
        {"question",
         [] {
             return std::make_unique<QMessageBox>(QMessageBox::Question, "Velmora", "Do you want to exit Velmora ?",
                                                  QMessageBox::Yes | QMessageBox::No);
         },
         true},
        {"framed window (History)", [] { return std::make_unique<QWidget>(nullptr, Qt::Window); }, true},
        {"frameless topmost banner",
         [] {
             return std::make_unique<QWidget>(nullptr,
                                              Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
         },
         false},
        {"popup menu", [] { return std::make_unique<QMenu>(); }, false},
        {"child widget of the panel", [this] { return std::make_unique<QWidget>(&panel.window()); }, false},
    };
    for (const Kind& kind : kinds) {
        panel.showWindow();
        ASSERT_TRUE(topmost()) << kind.name;
        std::unique_ptr<QWidget> w = kind.make();
        w->show();
        settle();
        EXPECT_EQ(topmost(), !kind.stands) << kind.name;
        EXPECT_EQ(standing.standing(), kind.stands ? 1 : 0) << kind.name;
        EXPECT_TRUE(panel.isWindowVisible()) << kind.name << ": the panel stays shown, a layer down";
        w->hide();
        settle();
        EXPECT_TRUE(topmost()) << kind.name;
        EXPECT_EQ(standing.standing(), 0) << kind.name;
    }
}

// Sensors over Settings, a message over both: the panel takes its place only
// when the last has gone, whichever closes first, and a window deleted while
// shown counts as gone.
TEST_F(StandingDialogsTest, ThePanelIsTopmostAgainOnlyWhenTheLastHasGone) {
    panel.showWindow();
    QDialog settings(&panel.window());
    settings.show();
    auto sensors = std::make_unique<QDialog>(&settings);
    sensors->show();
    QMessageBox message(QMessageBox::Information, "Velmora", "All select warning thresholds have been reset to default thresholds.");
    message.show();
    settle();
    EXPECT_EQ(standing.standing(), 3);
    EXPECT_FALSE(topmost());
    message.hide();
    sensors.reset();  // deleted, never hidden
    settle();
    EXPECT_EQ(standing.standing(), 1);
    EXPECT_FALSE(topmost());
    settings.close();
    settle();
    EXPECT_TRUE(topmost());
}

// A warning under a modal dialog or question: the panel is asked up, and
// comes up once the answer is given; under a dialog that is not modal it
// comes at once. Hidden meanwhile (the user closed it), it does not come.
TEST_F(StandingDialogsTest, APanelAskedForUnderAModalDialogComesUpWhenItIsAnswered) {
    QMessageBox question(QMessageBox::Question, "Velmora", "Do you want to exit Velmora ?",
                         QMessageBox::Yes | QMessageBox::No);
    question.setModal(true);
    question.show();
    settle();
    ASSERT_TRUE(standing.modalStanding());
    panel.showWindow();
    EXPECT_FALSE(panel.isWindowVisible());
    panel.showWindow();  // asked again by the next read
    question.hide();
    EXPECT_FALSE(panel.isWindowVisible()) << "not inside the question's own closing";
    settle();
    EXPECT_TRUE(panel.isWindowVisible());
    EXPECT_TRUE(topmost());
    panel.hideWindow();

    question.show();
    settle();
    panel.showWindow();
    panel.hideWindow();
    question.hide();
    settle();
    EXPECT_FALSE(panel.isWindowVisible()) << "hidden before the answer: not asked any more";

    QDialog warnings;  // not modal
    warnings.show();
    settle();
    panel.showWindow();
    EXPECT_TRUE(panel.isWindowVisible());
    EXPECT_FALSE(topmost());
    warnings.hide();
    settle();
    EXPECT_TRUE(topmost());
}

}  // namespace
}  // namespace velmon
