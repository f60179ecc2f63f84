#include "IniSettingsBackend.h"

#include <algorithm>

#include "AtomicFile.h"
#include "RuntimeFolder.h"
#include "SettingsStore.h"
#include "actions/ActionSettings.h"

#include <platform/HomeFolder.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace velmon {
namespace {

QString q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

struct FileRead {
    std::string bytes;
    SettingsText text;
    bool unreadable = false;
    std::string why;
};

// A missing file is no damage: it reads as empty.
FileRead readSettingsFile(const QString& path) {
    FileRead r;
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) return r;
    const auto unreadable = [&r](std::string why) {
        r.unreadable = true;
        r.why = std::move(why);
        return r;
    };
    if (!info.isFile()) return unreadable("it is not a file");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return unreadable(file.errorString().toStdString());
    // Of a file too large, the start: one byte past the limit tells the parser so.
    // Read as it comes: asking for the limit at once takes the limit's memory
    // (megabytes for a file of a few hundred bytes) and leaves malloc's
    // threshold for fresh pages that high for good.
    const std::size_t limit = SettingsText::kMaxBytes + 1;
    char chunk[16 * 1024];
    while (r.bytes.size() < limit) {
        const qint64 got = file.read(chunk, static_cast<qint64>(std::min(sizeof chunk, limit - r.bytes.size())));
        if (got <= 0) break;
        r.bytes.append(chunk, static_cast<std::size_t>(got));
    }
    if (file.error() != QFileDevice::NoError) return unreadable(file.errorString().toStdString());
    r.text = SettingsText::parse(reinterpret_cast<const std::uint8_t*>(r.bytes.data()), r.bytes.size());
    // Not one line of it readable: zeros or other bytes where text was.
    if (r.text.keyCount() == 0 && (r.text.skippedCount() > 0 || r.text.truncated()))
        return unreadable(r.text.truncated() ? "it is too large for a settings file and holds no readable line"
                                             : "it holds no readable line");
    return r;
}

}  // namespace

std::string IniSettingsBackend::defaultPath() {
    // HOME unset: the password database's home. Nothing known at all: a path
    // that is absolute still, whose saves fail and say so.
    const std::string config = platform::configFolder();
    return (config.empty() ? std::string("/.config") : config) + "/Velmon/Velmon.ini";
}

IniSettingsBackend::IniSettingsBackend(std::string path, std::string group)
    : path_(std::move(path)), group_(std::move(group)) {
    const FileRead r = readSettingsFile(q(path_));
    found_ = r.bytes;
    unreadable_ = r.unreadable;
    unreadableWhy_ = r.why;
    if (!unreadable_) text_ = r.text;
}

IniSettingsBackend::~IniSettingsBackend() {
    releaseReports();
    save();
}

void IniSettingsBackend::say(const std::string& line) {
    if (holding_) {
        held_.push_back(line);
        return;
    }
    if (report_) report_(line);
}

void IniSettingsBackend::releaseReports() {
    holding_ = false;
    for (const std::string& line : std::exchange(held_, {})) say(line);
}

std::optional<std::string> IniSettingsBackend::read(const std::string& key) { return text_.value(group_, key); }

std::optional<std::string> IniSettingsBackend::readFrom(const std::string& group, const std::string& key) {
    return text_.value(group, key);
}

void IniSettingsBackend::write(const std::string& key, const std::string& value) { writeTo(group_, key, value); }

void IniSettingsBackend::writeTo(const std::string& group, const std::string& key, const std::string& value) {
    if (!text_.set(group, key, value)) return;
    changed({group, key, value});
}

void IniSettingsBackend::remove(const std::string& key) {
    if (!text_.remove(group_, key)) return;
    changed({group_, key, std::nullopt});
}

void IniSettingsBackend::changed(Change change) {
    pending_.push_back(std::move(change));
    if (!saveLater_) {
        save();
        return;
    }
    if (!saveAsked_) {
        saveAsked_ = true;
        saveLater_();
    }
}

std::string IniSettingsBackend::keepDamagedFile() {
    if (backupTried_) return backup_;
    backupTried_ = true;
    if (!unreadable_ && text_.skippedCount() == 0 && !text_.truncated()) return {};
    // The user's file as found: copied while it still serves, moved aside
    // when it cannot, so that the next save does not replace it.
    // Backups are Velmon.ini.bad, then .bad.2, .bad.3, …; none is ever replaced.
    backup_ = setAsideNumbered(path_, found_, unreadable_);
    if (backup_.empty()) {
        say("velmon: the settings file " + path_ + " is damaged and could not be kept aside; it is left as it is");
        return {};
    }
    if (unreadable_) {
        say("velmon: the settings file " + path_ + " could not be read (" + unreadableWhy_ +
            "); Velmon runs on the default settings. The file is kept as " + backup_);
    } else {
        std::string damage;
        if (text_.skippedCount() > 0) {
            // A file of binary bytes has thousands: the first ten are named.
            std::string lines;
            std::size_t listed = 0;
            for (const std::size_t n : text_.skippedLines()) {
                if (listed == 10) break;
                lines += (lines.empty() ? "" : ", ") + std::to_string(n);
                ++listed;
            }
            if (listed < text_.skippedCount())
                lines += " and " + std::to_string(text_.skippedCount() - listed) + " more";
            damage = "has lines that could not be read (" + lines + "); they are skipped";
        }
        if (text_.truncated()) {
            damage += std::string(damage.empty() ? "" : ", and ") +
                      "is larger than a settings file can be; only its first " +
                      std::to_string(SettingsText::kMaxBytes >> 20) + " MiB are read";
        }
        say("velmon: the settings file " + path_ + " " + damage +
            " and the other settings kept. The file as it was is kept as " + backup_);
    }
    return backup_;
}

bool IniSettingsBackend::save() {
    saveAsked_ = false;
    if (pending_.empty()) return true;
    const auto fail = [this](const std::string& why) {
        const std::string cause = "velmon: cannot save the settings to " + path_ + ": " + why +
                                  ". The changes hold while Velmon runs and are saved at the next save.";
        if (cause != failure_) say(cause);
        failure_ = cause;
        return false;
    };
    keepDamagedFile();
    if (unreadable_ && backup_.empty() && QFileInfo::exists(q(path_))) return fail("the damaged file is in the way");

    // Someone may have edited the file since it was read: their keys stay,
    // and Velmon's changes go over them.
    SettingsText text = text_;
    if (!unreadable_) {
        const FileRead now = readSettingsFile(q(path_));
        if (!now.unreadable && now.bytes != found_) {
            text = now.text;
            for (const Change& c : pending_) {
                if (c.value) text.set(c.group, c.key, *c.value);
                else text.remove(c.group, c.key);
            }
        }
    }
    const std::string bytes = text.render();
    QDir().mkpath(QFileInfo(q(path_)).absolutePath());
    removeStaleTemporaries(path_);
    // A file that holds an action's token or URL is its owner's alone.
    if (const std::string why = replaceFileWhole(path_, bytes, {.privateFile = actions::holdsSecret(text)}); !why.empty())
        return fail(why);

    text_ = std::move(text);
    text_.renumber();
    found_ = bytes;
    unreadable_ = false;
    pending_.clear();
    if (!failure_.empty()) {
        failure_.clear();
        say("velmon: the settings are saved again to " + path_);
    }
    return true;
}

bool desktopNotificationsEnabled(const std::string& path, const IniSettingsBackend::Report& report) {
    IniSettingsBackend desktop(path, "Desktop");
    desktop.setReport(report);
    return SettingsStore(desktop).readBool("Notifications", true);
}

struct InstanceLock::Impl {
    explicit Impl(const QString& path) : lock(path) { lock.setStaleLockTime(0); }
    QLockFile lock;
    bool held = false;
};

InstanceLock::InstanceLock(std::string directory) {
    if (directory.empty()) {
        const RuntimeFolder folder = runtimeFolder();
        if (!folder.note.empty()) std::fprintf(stderr, "velmon: %s\n", folder.note.c_str());
        directory = folder.path;
    }
    // Without a folder there is no lock, and nothing keeps Velmon from running.
    if (directory.empty()) return;
    path_ = directory + "/Velmon.lock";
    impl_ = std::make_unique<Impl>(q(path_));
}

InstanceLock::~InstanceLock() {
    if (impl_ && impl_->held) impl_->lock.unlock();
}

bool InstanceLock::anotherInstanceRunning() {
    if (!impl_ || impl_->held) return false;
    if (impl_->lock.tryLock(0)) {
        impl_->held = true;
        return false;
    }
    // A lock that cannot be made at all (no folder, no rights) does not keep Velmon from running.
    return impl_->lock.error() == QLockFile::LockFailedError;
}

}  // namespace velmon
