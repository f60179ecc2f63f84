// A second start of Velmon ends silently, but first asks the running one to
// show its window. The request goes over a local socket next to the instance
// lock, so it works on every desktop, with or without a session bus.
#pragma once

#include <QObject>

#include "HandOver.h"
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <cstdint>
#include <string>

class QSocketNotifier;

namespace velmon::app {

// The socket beside the lock file: same folder, "Velmon.socket".
QString beaconPathFor(const QString& lockPath);

// The running instance's side: calls onShow for every request. A plain
// AF_UNIX socket watched by the event loop; only the user may connect.
class InstanceBeacon final : public QObject {
public:
    InstanceBeacon(const QString& path, std::function<void()> onShow);
    ~InstanceBeacon() override;
    InstanceBeacon(const InstanceBeacon&) = delete;
    InstanceBeacon& operator=(const InstanceBeacon&) = delete;
    [[nodiscard]] bool listening() const { return fd_ >= 0; }
    // "show history" and the others (velmon --show): without this, each
    // shows the main window as a plain request does.
    void setOnShowTarget(std::function<void(ShowTarget)> show) { onShowTarget_ = std::move(show); }
    // How an export is answered: empty when written, else why not. Once;
    // nothing when the asker is gone or the beacon closed meanwhile.
    using Answer = std::function<void(const std::string& why)>;
    // "export-history PATH": write is handed PATH and the answer, which it
    // may give later (from the event loop, once the file is written off the
    // watch's thread); the asker hears "ok", or "error" and why not.
    void setOnExportHistory(std::function<void(const std::string&, Answer)> write) { onExport_ = std::move(write); }
    // The same for a write that answers at once.
    void setOnExportHistory(std::function<std::string(const std::string&)> write) {
        onExport_ = [write = std::move(write)](const std::string& path, const Answer& answer) { answer(write(path)); };
    }

    // "status", "ack", "off SECONDS", "on" from a terminal: answer is given
    // the line and returns the whole answer (RemoteControl.h).
    void setOnRemote(std::function<std::string(const std::string&)> answer) { onRemote_ = std::move(answer); }
    // A watch that yields to a desktop Velmon (the headless one): a second
    // start's "show" is answered kYieldAnswer, so it goes on and starts, and
    // its "takeover" is answered and then calls yield, which ends this one.
    void setOnTakeOver(std::function<void()> yield) { onTakeOver_ = std::move(yield); }

private:
    struct Client;
    void accept();
    void readFrom(int fd);
    void answerExport(int fd, const std::string& path);
    void drop(int fd);

    QString path_;
    std::function<void()> onShow_;
    std::function<void(ShowTarget)> onShowTarget_;
    std::function<void(const std::string&, Answer)> onExport_;
    std::function<std::string(const std::string&)> onRemote_;
    std::function<void()> onTakeOver_;
    int fd_ = -1;
    std::uint64_t clientsMade_ = 0;
    // Gone with the beacon: an answer that comes later finds nobody to tell.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::unique_ptr<QSocketNotifier> notifier_;
    std::map<int, std::unique_ptr<Client>> clients_;
};

// The second instance's side: true when the running one took the request.
// Blocks for at most timeoutMs; it runs before any event loop.
bool askRunningInstanceToShow(const QString& path, int timeoutMs = 2000);

}  // namespace velmon::app
