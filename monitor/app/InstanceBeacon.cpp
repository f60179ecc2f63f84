#include "InstanceBeacon.h"

#include "HandOver.h"
#include "RemoteControl.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velmon::app {
namespace {

// A request is one short line; a client that sends more without one is dropped.
constexpr qsizetype kLineLimit = 63;
// An export names a file: its line may be as long as a path.
constexpr char kExport[] = "export-history ";
constexpr qsizetype kExportLimit = 4200;

// False when the path does not fit a socket address.
bool addressFor(const QString& path, sockaddr_un& address) {
    const QByteArray native = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (native.isEmpty() || static_cast<std::size_t>(native.size()) >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, native.constData(), static_cast<std::size_t>(native.size()));
    return true;
}

}  // namespace

struct InstanceBeacon::Client {
    QSocketNotifier* notifier;
    QTimer* deadline;
    QByteArray line;
    std::uint64_t id;
};

QString beaconPathFor(const QString& lockPath) {
    return QFileInfo(lockPath).absolutePath() + QStringLiteral("/Velmon.socket");
}

InstanceBeacon::InstanceBeacon(const QString& path, std::function<void()> onShow)
    : path_(path), onShow_(std::move(onShow)) {
    sockaddr_un address;
    if (!addressFor(path, address)) return;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    // Whoever holds the instance lock owns the name; a socket left by a
    // crashed run is stale.
    ::unlink(address.sun_path);
    // Connecting takes write access to the socket: only the user gets it.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { accept(); });
}

InstanceBeacon::~InstanceBeacon() {
    while (!clients_.empty()) drop(clients_.begin()->first);
    if (fd_ < 0) return;
    notifier_.reset();
    ::close(fd_);
    // The name goes with the listener, as a closed server's does.
    sockaddr_un address;
    if (addressFor(path_, address)) ::unlink(address.sun_path);
}

void InstanceBeacon::accept() {
    for (;;) {
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        auto client = std::make_unique<Client>();
        client->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        QObject::connect(client->notifier, &QSocketNotifier::activated, this, [this, fd] { readFrom(fd); });
        // A client that says nothing is not kept.
        client->deadline = new QTimer(this);
        client->deadline->setSingleShot(true);
        QObject::connect(client->deadline, &QTimer::timeout, this, [this, fd] { drop(fd); });
        client->deadline->start(3000);
        client->id = ++clientsMade_;
        clients_[fd] = std::move(client);
    }
}

void InstanceBeacon::readFrom(int fd) {
    const auto it = clients_.find(fd);
    if (it == clients_.end()) return;
    QByteArray& line = it->second->line;
    char buffer[512];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) {
        drop(fd);
        return;
    }
    line.append(buffer, n);
    const qsizetype end = line.indexOf('\n');
    const bool exportLine = line.startsWith(kExport);
    if (end < 0) {
        if (line.size() > (exportLine ? kExportLimit : kLineLimit)) drop(fd);
        return;
    }
    if (exportLine) {
        answerExport(fd, line.left(end).mid(sizeof kExport - 1).toStdString());
        return;
    }
    if (const std::string said = line.left(end).toStdString(); end < kLineLimit && isRemoteRequestLine(said)) {
        const std::string answer =
            onRemote_ ? onRemote_(said) : std::string("error this Velmon takes no such request\n") + kAnswerEnd + "\n";
        // Well within the socket's buffer: the answer is bounded.
        static_cast<void>(::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL));
        drop(fd);
        return;
    }
    const std::string_view asked(line.constData(), static_cast<std::size_t>(end));
    const bool takeOver = line.left(end + 1) == kTakeOverRequest;
    if (onTakeOver_ && end < kLineLimit && (takeOver || showRequested(asked))) {
        const char* answer = takeOver ? kShowAnswer : kYieldAnswer;
        static_cast<void>(::send(fd, answer, std::strlen(answer), MSG_NOSIGNAL));
        drop(fd);
        // After the answer: the asker waits for the lock this one leaves.
        if (takeOver) QMetaObject::invokeMethod(this, [this] { onTakeOver_(); }, Qt::QueuedConnection);
        return;
    }
    const std::optional<ShowTarget> target = end < kLineLimit ? showRequested(asked) : std::nullopt;
    if (target) static_cast<void>(::send(fd, kShowAnswer, sizeof kShowAnswer - 1, MSG_NOSIGNAL));
    drop(fd);
    if (!target) return;
    if (*target != ShowTarget::Monitor && onShowTarget_) onShowTarget_(*target);
    else if (onShow_) onShow_();
}

void InstanceBeacon::answerExport(int fd, const std::string& path) {
    const auto it = clients_.find(fd);
    if (it == clients_.end()) return;
    // The request is whole: the asker now waits for the answer, which may
    // take as long as the file takes to write.
    it->second->notifier->setEnabled(false);
    it->second->deadline->stop();
    const std::uint64_t id = it->second->id;
    Answer answer = [this, fd, id, alive = std::weak_ptr<int>(alive_)](const std::string& why) {
        if (alive.expired()) return;
        const auto client = clients_.find(fd);
        if (client == clients_.end() || client->second->id != id) return;
        std::string said = why;
        for (char& ch : said)
            if (ch == '\n' || ch == '\r') ch = ' ';
        const std::string line = why.empty() ? std::string(kShowAnswer) : "error " + said + "\n";
        // The client waits for the answer with the socket blocking on its side;
        // ours is short enough for the socket's buffer.
        static_cast<void>(::send(fd, line.data(), line.size(), MSG_NOSIGNAL));
        drop(fd);
    };
    if (!onExport_) answer("this Velmon keeps no history");
    else if (path.empty() || path.front() != '/') answer("the file must be named by its whole path");
    else onExport_(path, answer);
}

void InstanceBeacon::drop(int fd) {
    const auto it = clients_.find(fd);
    if (it == clients_.end()) return;
    // Either may be the sender of the signal being handled.
    it->second->notifier->setEnabled(false);
    it->second->notifier->deleteLater();
    it->second->deadline->stop();
    it->second->deadline->deleteLater();
    clients_.erase(it);
    ::close(fd);
}

bool askRunningInstanceToShow(const QString& path, int timeoutMs) {
    return handOver(QFile::encodeName(path).toStdString(), timeoutMs);
}

}  // namespace velmon::app
