// The watches that let an idle tray program sleep: a file followed by the
// kernel's notices (an edit, a replacement by rename, a folder made later),
// and a clock that runs from a showing until nothing is left to do.
#include "QuietWatches.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using velmon::app::FileChangeWatch;
using velmon::app::ShownTicker;

namespace {

void write(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Runs the event loop until done() or the time is up.
bool waitFor(const std::function<bool()>& done, int ms = 3000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

}  // namespace

TEST(FileChangeWatchTest, EditRenameAndRemovalAreEachNoticed) {
    QTemporaryDir dir;
    const QString conf = dir.filePath(QStringLiteral("zorv.conf"));
    write(conf, "cpu_temp = auto\n");
    int notices = 0;
    FileChangeWatch watch(conf.toStdString(), [&notices] { ++notices; }, 60000);
    EXPECT_TRUE(watch.followed());

    write(conf, "cpu_temp = none\n");
    EXPECT_TRUE(waitFor([&] { return notices > 0; })) << "an edit in place";

    // An editor's save: a new file renamed over the old one, then edited again.
    notices = 0;
    write(dir.filePath(QStringLiteral("zorv.conf.new")), "mb_temp = none\n");
    ASSERT_TRUE(QFile::remove(conf));
    ASSERT_TRUE(QFile::rename(dir.filePath(QStringLiteral("zorv.conf.new")), conf));
    EXPECT_TRUE(waitFor([&] { return notices > 0; })) << "a replacement by rename";
    QCoreApplication::processEvents();
    notices = 0;
    write(conf, "mb_temp = auto\n");
    EXPECT_TRUE(waitFor([&] { return notices > 0; })) << "the new file is followed too";

    notices = 0;
    ASSERT_TRUE(QFile::remove(conf));
    EXPECT_TRUE(waitFor([&] { return notices > 0; })) << "a removal";
}

TEST(FileChangeWatchTest, FoldersMadeLaterAreNoticedFromTheNearestOneAbove) {
    QTemporaryDir dir;
    // ~/.config/zorv/zorv.conf where not even ~/.config is there yet.
    const QString folder = dir.filePath(QStringLiteral("config/zorv"));
    const QString conf = folder + QStringLiteral("/zorv.conf");
    int notices = 0;
    // A fallback that would look far too late to pass: the kernel must tell.
    FileChangeWatch watch(conf.toStdString(), [&notices] { ++notices; }, 60000);
    EXPECT_TRUE(watch.followed()) << "the folder above is followed, no look each second";
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("config"))));
    ASSERT_TRUE(waitFor([&] { return notices > 0; }));
    ASSERT_TRUE(QDir().mkpath(folder));
    QCoreApplication::processEvents();
    notices = 0;
    write(conf, "cpu_temp = none\n");
    EXPECT_TRUE(waitFor([&] { return notices > 0; })) << "the file made in the new folder";
    notices = 0;
    write(conf, "cpu_temp = auto\n");
    EXPECT_TRUE(waitFor([&] { return notices > 0; })) << "and edited there";
}

TEST(ShownTickerTest, RunsFromAShowingUntilNothingIsLeft) {
    int ticks = 0;
    bool work = true;
    ShownTicker ticker(10, [&ticks] { ++ticks; }, [&work] { return work; });
    EXPECT_FALSE(ticker.running()) << "asleep until something shows";

    QObject widgetLike;
    QEvent show(QEvent::Show);
    QCoreApplication::sendEvent(&widgetLike, &show);
    EXPECT_FALSE(ticker.running()) << "only a widget's showing wakes it";

    ticker.wake();
    EXPECT_TRUE(waitFor([&] { return ticks >= 3; }));
    work = false;
    EXPECT_TRUE(waitFor([&] { return !ticker.running(); })) << "nothing left: it sleeps";
    const int slept = ticks;
    QDeadlineTimer pause(100);
    while (!pause.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(ticks, slept) << "no ticks while asleep";
}
