/*
 * Writes Velmon's warning log and turns alarm changes into its lines. WarningLogFile appends one
 * line per call: it makes the folder with mode 0700, moves the file to ".1" when the next line
 * would pass the limit, and gives up for the run after the first failure it reports; recent()
 * reads lines back from the log and then from its old file. WarningRecorder keeps an Open record
 * for each board channel and a map of open extra sensors keyed by ID. update() and updateExtras()
 * compare each tick's alarm flags with those records to write start and end lines, and pass
 * matching WarningEvents to the events callback when one is set. Spans are measured on the elapsed
 * clock, and watching() tracks time Off so each end line can say how much of the span was Off.
 */
#include "WarningLog.h"

#include "RemoteControl.h"

#include "platform/HomeFolder.h"
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "AlarmNotice.h"
#include "ChannelState.h"
#include "ExtraSensors.h"
#include "Texts.h"

namespace velmon {
namespace {

// Makes each missing folder of path with mode 0700, as state folders are.
int makeFolders(const std::string& path) {
    // The search starts after position 0 so the root of an absolute path is not made. Each prefix
    // up to a slash is made in turn, then the whole path once find gives npos, since substr(0,
    // npos) is the whole string; "/a/b" makes "/a", then "/a/b". EEXIST counts as success, so
    // folders that exist already pass.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
        if (slash == std::string::npos) return 0;
    }
}

// The last bytes of a file, at most limit of them; the first line is
// dropped when the cut falls inside it.
std::string tailOf(const std::string& path, std::uintmax_t limit) {
    // Only the log itself: no link followed, nothing that could hold the reader.
    const platform::RegularFile file = platform::openRegularFile(path, O_RDONLY, false);
    // A file that cannot be opened or is refused reads as empty, so recent() just gets no lines
    // from it.
    if (!file.ok()) return {};
    struct stat st {};
    // A failed fstat makes the size 0, so nothing is read.
    const off_t size = ::fstat(file.fd, &st) == 0 ? st.st_size : 0;
    // take is the smaller of size and limit, with a negative size clamped to 0; a 1.5 MB file with
    // a 1 MB limit is read from offset 0.5 MB to its end.
    const auto take = static_cast<off_t>(std::min<std::uintmax_t>(static_cast<std::uintmax_t>(std::max<off_t>(size, 0)), limit));
    std::string text(static_cast<std::size_t>(take), '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        // pread reads at absolute offsets, so the file position is left untouched; EINTR is
        // retried, and end of file or an error stops the loop, keeping what was read.
        const ssize_t n = ::pread(file.fd, text.data() + got, text.size() - got, size - take + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(file.fd);
    // Drops the zero fill that a short read left unread.
    text.resize(got);
    // When the read starts past the file's beginning, its first bytes are probably the middle of a
    // line, so everything through the first break is dropped, and all of it when there is no
    // break.
    if (take < size) {
        const std::size_t nl = text.find('\n');
        text.erase(0, nl == std::string::npos ? text.size() : nl + 1);
    }
    return text;
}

// How far a reading lies past its threshold, in the channel's unit; the
// larger, the worse.
double pastThreshold(SensorChannel channel, const ChannelReadings& r, const WarningThresholds& t) {
    // Delegates to the namespace-level pastThreshold on the channel's computed state.
    return velmon::pastThreshold(channelState(channel, r, t));
}

// How far an extra's reading is past its threshold; 0 without either.
double pastThreshold(const ExtraChannel& c) {
    // Fans count how far the reading is under the lower limit, temperatures how far it is over the
    // upper one, and voltages the larger of both: with limits 4.5 and 5.5, a reading of 4.2 gives
    // max(0.3, -1.3) = 0.3. Other kinds give 0, so their peak stays the first reading.
    if (!c.state.reading || !c.state.threshold) return 0;
    const double v = *c.state.reading;
    const ExtraThreshold& t = *c.state.threshold;
    switch (c.entry.kind) {
    case ExtraKind::Fan: return t.lower - v;
    case ExtraKind::Temp: return v - t.upper;
    case ExtraKind::Volt: return std::max(t.lower - v, v - t.upper);
    case ExtraKind::Other: break;
    }
    return 0;
}

// An empty threshold text becomes "no threshold", so the line still names one.
std::string logExtraThreshold(const ExtraChannel& c) {
    const std::string t = extraThresholdText(c);
    return t.empty() ? std::string("no threshold") : "threshold " + t;
}

// Voltage falls out of the switch and gets "V".
const char* unitOf(ChannelKind kind) {
    switch (kind) {
    case ChannelKind::Fan: return "RPM";
    case ChannelKind::Temperature: return "\u00B0C";
    case ChannelKind::Voltage: break;
    }
    return "V";
}

// "1150 RPM" without " RPM": a value as the log shows it, for a program that
// is given the unit apart.
std::string withoutUnit(const std::string& text, const std::string& unit) {
    // Strips only an exact " unit" suffix that has text before it: "1150 RPM" with "RPM" gives
    // "1150", while "RPM" alone, "1150RPM" or any text with an empty unit come back unchanged.
    const std::string tail = " " + unit;
    if (unit.empty() || text.size() <= tail.size() || text.compare(text.size() - tail.size(), tail.size(), tail) != 0)
        return text;
    return text.substr(0, text.size() - tail.size());
}

// "2800", "85", "4.50 and 5.50": a board channel's threshold without its unit.
std::string boardThreshold(SensorChannel channel, const WarningThresholds& t) {
    // Fan thresholds are indexed by channel number, temperatures and voltages by indexOf(channel);
    // a voltage gives its lower and upper limits joined by " and ".
    const int c = static_cast<int>(channel);
    if (kindOf(channel) == ChannelKind::Fan) return fanText(t.fan[slot(c)]);
    const std::size_t i = slot(indexOf(channel));
    if (kindOf(channel) == ChannelKind::Temperature) return std::to_string(t.temp[i]);
    return voltText(t.volDn[i]) + " and " + voltText(t.volUp[i]);
}

// The id is the channel's library name, and the value is the log's reading text with the unit
// taken off.
WarningEvent boardEvent(SensorChannel channel, const ChannelReadings& r, const WarningThresholds& t) {
    WarningEvent e;
    e.name = channelName(channel);
    e.id = channelInfo(channel).library;
    e.unit = unitOf(kindOf(channel));
    e.value = withoutUnit(logReadingText(channel, r), e.unit);
    e.reading = channelState(channel, r, t).reading;
    e.threshold = boardThreshold(channel, t);
    return e;
}

WarningEvent extraEvent(const ExtraChannel& c) {
    WarningEvent e;
    e.name = c.name();
    e.id = c.entry.id;
    // A sensor of kind Other has no unit, so its value and threshold texts stay whole.
    e.unit = c.entry.kind == ExtraKind::Other ? "" : unitOf(c.kind());
    e.value = withoutUnit(extraValueText(c), e.unit);
    if (c.state.reading) e.reading = *c.state.reading;
    e.threshold = withoutUnit(extraThresholdText(c), e.unit);
    return e;
}

// A reading at or past the driver's critical limit.
bool atCritical(const ExtraChannel& c) {
    // Both the limit and a reading are needed; without either the sensor is not critical.
    const std::optional<float> limit = criticalLimit(c.entry);
    return limit && c.state.reading && *c.state.reading >= *limit;
}

}  // namespace

// A relative XDG_STATE_HOME is passed over for HOME; an empty result makes the first append()
// report once and give up.
std::string warningLogFolder(const std::function<std::string(const char*)>& env) {
    if (const std::string state = env("XDG_STATE_HOME"); !state.empty() && state.front() == '/')
        return state + "/Velmon";
    if (const std::string home = env("HOME"); !home.empty()) return home + "/.local/state/Velmon";
    return {};
}

std::string warningLogFolder() {
    // HOME may be unset (a session started without it): the password
    // database's home stands in, as it does for the settings.
    return warningLogFolder([](const char* name) {
        // Only HOME goes through homeFolder(); any other name is read from the environment, with
        // an unset one as "".
        if (std::string(name) == "HOME") return platform::homeFolder();
        const char* v = std::getenv(name);
        return v ? std::string(v) : std::string();
    });
}

WarningLogFile::WarningLogFile(std::string folder, std::function<void(const std::string&)> report,
                               std::uintmax_t limit)
    : folder_(std::move(folder)), report_(std::move(report)), limit_(limit) {
    // With no folder, path_ stays empty, which append() and recent() treat as no log.
    if (!folder_.empty()) path_ = folder_ + "/warnings.log";
}

bool WarningLogFile::fail(const std::string& what, int error) {
    // failed_ is set before the report, so the message is said only once; the false result is for
    // callers that return it.
    failed_ = true;
    if (report_)
        report_("velmon: the warning log " + what + ": " + std::strerror(error) +
                "; warnings are not logged until Velmon starts again");
    return false;
}

int WarningLogFile::open() {
    const platform::RegularFile file = platform::openRegularFile(path_, O_WRONLY | O_APPEND | O_CREAT, false);
    // The caller owns the descriptor returned and must close it.
    if (file.ok()) return file.fd;
    // An Error refusal carries an errno; any other refusal is explained by refusalText.
    if (file.refusal == platform::OpenRefusal::Error) {
        fail(path_ + " cannot be opened", file.error);
        return -1;
    }
    // A link or a FIFO in the log's place: whatever it leads to is left alone.
    failed_ = true;
    if (report_)
        report_("velmon: the warning log " + path_ + " is refused: " + platform::refusalText(path_, file) +
                "; warnings are not logged until Velmon starts again");
    return -1;
}

void WarningLogFile::append(const std::string& text) {
    // After any failure nothing is tried again for this run.
    if (failed_) return;
    if (path_.empty()) {
        failed_ = true;
        if (report_) report_("velmon: neither XDG_STATE_HOME nor HOME is set; warnings are not logged");
        return;
    }
    std::string line = text;
    // Replacing breaks keeps one call as one line, which lastLines depends on when it splits the
    // text.
    std::replace(line.begin(), line.end(), '\n', ' ');
    line += '\n';
    // Folders are made at every append, so a folder removed during the run is made again.
    if (const int error = makeFolders(folder_); error != 0) {
        fail("folder " + folder_ + " cannot be made", error);
        return;
    }
    int fd = open();
    if (fd < 0) return;
    struct stat st {};
    // Rolls over only a file that has content, so a single line longer than the limit still goes
    // into an empty file instead of rolling forever. With a 1,048,576 limit, a 1,048,500-byte file
    // and a 100-byte line: 1,048,600 is over, so the file becomes ".1", replacing any old one.
    if (::fstat(fd, &st) == 0 && st.st_size > 0 && static_cast<std::uintmax_t>(st.st_size) + line.size() > limit_) {
        ::close(fd);
        // A link named warnings.log.1 is replaced by the log, never followed.
        if (::rename(path_.c_str(), (path_ + ".1").c_str()) != 0) {
            fail(path_ + " cannot be rolled over", errno);
            return;
        }
        // Opening again after the rename creates a fresh, empty log.
        fd = open();
        if (fd < 0) return;
    }
    // One write: in append mode it lands whole at the end, or not at all.
    ssize_t written = -1;
    do {
        written = ::write(fd, line.data(), line.size());
    } while (written < 0 && errno == EINTR);
    // errno is saved before close(), which may change it.
    const int error = errno;
    ::close(fd);
    if (written < 0) {
        fail(path_ + " cannot be written", error);
    } else if (static_cast<std::size_t>(written) != line.size()) {
        // The disk filled in the middle: what is there must not pass for a line.
        fail(path_ + " is full", ENOSPC);
    }
}

// Starting from the last break means bytes after it are not a line. Each step finds the break
// before and takes the bytes between the two; empty spans from back-to-back breaks are skipped.
// With "a\nb\nc" and count 5 the result is "b", "a", and "c" is dropped.
std::vector<std::string> lastLines(std::string_view text, std::size_t count) {
    std::vector<std::string> lines;
    // Only what ends in a break is a whole line.
    std::size_t end = text.rfind('\n');
    while (end != std::string_view::npos && lines.size() < count) {
        // An end of 0 means the break is the first byte, so nothing comes before it and the search
        // is not run.
        const std::size_t prev = end == 0 ? std::string_view::npos : text.rfind('\n', end - 1);
        const std::size_t begin = prev == std::string_view::npos ? 0 : prev + 1;
        if (end > begin) lines.emplace_back(text.substr(begin, end - begin));
        end = prev;
    }
    return lines;
}

std::vector<std::string> WarningLogFile::recent(std::size_t count) const {
    std::vector<std::string> lines;
    if (path_.empty()) return lines;
    // The log first, then ".1", each asked only for the lines still missing, which keeps
    // newest-first order across both files.
    for (const std::string& file : {path_, path_ + ".1"}) {
        if (lines.size() >= count) break;
        for (std::string& line : lastLines(tailOf(file, limit_), count - lines.size())) lines.push_back(std::move(line));
    }
    return lines;
}

// ---- Recorder --------------------------------------------------------------------

std::string logReadingText(SensorChannel channel, const ChannelReadings& r) {
    // Fans are indexed by channel number, temperatures and voltages by indexOf(channel); voltages
    // use the rounded readings.
    const int c = static_cast<int>(channel);
    if (kindOf(channel) == ChannelKind::Fan) return fanText(r.fan[slot(c)]) + " RPM";
    if (kindOf(channel) == ChannelKind::Temperature) return std::to_string(r.temp[slot(indexOf(channel))]) + " \u00B0C";
    return voltText(r.rounded[slot(indexOf(channel))]) + " V";
}

std::string logThresholdText(SensorChannel channel, const WarningThresholds& t) {
    const int c = static_cast<int>(channel);
    if (kindOf(channel) == ChannelKind::Fan) return "threshold " + fanText(t.fan[slot(c)]) + " RPM";
    if (kindOf(channel) == ChannelKind::Temperature) return "threshold " + std::to_string(t.temp[slot(indexOf(channel))]) + " \u00B0C";
    const std::size_t i = slot(indexOf(channel));
    return "thresholds " + voltText(t.volDn[i]) + " V and " + voltText(t.volUp[i]) + " V";
}

std::string backToNormalText(SensorChannel channel, std::chrono::seconds lasted) {
    return std::string(channelName(channel)) + " back to normal after " + spanText(lasted);
}

std::string lastedText(std::chrono::seconds lasted, std::chrono::seconds off) {
    // Zero or negative Off time gives the span alone; Off is capped at the span, so 125 s lasted
    // with 200 s Off says 125 s of it Off.
    if (off.count() <= 0) return spanText(lasted);
    return spanText(lasted) + " (" + spanText(std::min(off, lasted)) + " of it Off)";
}

void WarningRecorder::line(const std::string& text) {
    // Each line is stamped with the local wall-clock time; without a writer nothing is written.
    if (write_) write_(isoLocalTime(clock_.now()) + " " + text);
}

void WarningRecorder::event(WarningEvent::Kind kind, WarningEvent e, const std::string& text) const {
    if (!events_) return;
    e.kind = kind;
    // kind and line are filled in here, so callers build only the reading fields.
    e.line = text;
    events_(e);
}

Elapsed WarningRecorder::offSoFar() const {
    // While Off, the current stretch up to now is added to the closed ones.
    return offTotal_ + (offSince_ ? clock_.elapsed() - *offSince_ : Elapsed{});
}

void WarningRecorder::watching(bool on) {
    // A call that matches the present state is ignored, so repeated Off calls keep the start of
    // the first stretch.
    if (on == !offSince_) return;
    if (on) {
        // Closing a stretch folds it into offTotal_.
        offTotal_ += clock_.elapsed() - *offSince_;
        offSince_.reset();
    } else {
        offSince_ = clock_.elapsed();
    }
}

WarningRecorder::Open WarningRecorder::begin(double worst, std::string worstText) const {
    // offBefore records the Off time so far, so spanOf counts only Off time after the start.
    return {true, clock_.elapsed(), offSoFar(), worst, std::move(worstText)};
}

WarningRecorder::Span WarningRecorder::spanOf(const Open& open) const {
    using std::chrono::duration_cast;
    using std::chrono::seconds;
    // Spans come from the clock that is never set: a step of the wall clock
    // during a warning changes the times of its lines, not how long it lasted.
    return {duration_cast<seconds>(clock_.elapsed() - open.since), duration_cast<seconds>(offSoFar() - open.offBefore)};
}

std::vector<std::string> WarningRecorder::update(const AlarmState& alarms, const ChannelReadings& readings,
                                                 const WarningThresholds& thresholds,
                                                 const std::array<bool, kChannelCount>& noReading) {
    std::vector<std::string> ended;
    for (int c = 0; c < kChannelCount; ++c) {
        const auto channel = static_cast<SensorChannel>(c);
        Open& open = open_[slot(c)];
        const std::string what = std::string(channelName(channel)) + ": ";
        if (alarms.flags[slot(c)]) {
            const double past = pastThreshold(channel, readings, thresholds);
            // Being raised here makes a carried warning this watch's own, so the grace check no
            // longer applies.
            open.carried = false;
            // A new warning writes its line and event once; while it stands, only a reading
            // further past the threshold replaces the peak.
            if (!open.active) {
                open = begin(past, logReadingText(channel, readings));
                const std::string text = "warning " + what + open.worstText + ", " + logThresholdText(channel, thresholds);
                line(text);
                if (events_) event(WarningEvent::Kind::Warning, boardEvent(channel, readings, thresholds), text);
            } else if (past > open.worst) {
                open.worst = past;
                open.worstText = logReadingText(channel, readings);
            }
            // last is refreshed each tick only when someone listens, so a shelving carries the
            // latest reading.
            if (events_) open.last = boardEvent(channel, readings, thresholds);
            continue;
        }
        if (!open.active) continue;
        // A carried warning not raised again stays open until kCarryGrace has passed since its
        // start, then ends like any other.
        if (open.carried && clock_.elapsed() - open.since < kCarryGrace) continue;
        open.active = false;
        open.carried = false;
        const Span span = spanOf(open);
        // An end without a reading writes "ended … no reading" and gives no event and no
        // notification text.
        const bool lost = noReading[slot(c)];
        const std::string text = std::string(lost ? "ended " : "normal ") + what +
                                 (lost ? std::string("no reading") : logReadingText(channel, readings)) + ", " +
                                 logThresholdText(channel, thresholds) + ", peak " + open.worstText + ", lasted " +
                                 lastedText(span.lasted, span.off);
        line(text);
        if (lost) continue;
        if (events_) event(WarningEvent::Kind::Normal, boardEvent(channel, readings, thresholds), text);
        // Only warnings back to normal give a text for the notification.
        ended.push_back(std::string(channelName(channel)) + " back to normal after " + lastedText(span.lasted, span.off));
    }
    return ended;
}

void WarningRecorder::acknowledged(SensorChannel channel, const ChannelReadings& readings,
                                   const WarningThresholds& thresholds) {
    const std::string text = "acknowledged " + std::string(channelName(channel)) + ": " +
                             logReadingText(channel, readings) + ", " + logThresholdText(channel, thresholds);
    line(text);
    if (events_) event(WarningEvent::Kind::Acknowledged, boardEvent(channel, readings, thresholds), text);
}

void WarningRecorder::offUntil(std::optional<WallTime> until, std::chrono::seconds span) {
    if (!until) {
        line("on again after " + durationText(span) + " off");
        return;
    }
    const std::string text = "off for " + durationText(span) + ", until " + isoLocalTime(*until);
    line(text);
    // Off for a span shelves every warning that stands.
    for (const Open& open : open_)
        if (open.active) event(WarningEvent::Kind::Shelved, open.last, text);
    // Extras need no active check: the map holds only open warnings. event() does nothing without
    // a listener.
    for (const auto& [id, o] : openExtras_) event(WarningEvent::Kind::Shelved, o.open.last, text);
}

std::string logExtraName(const ExtraChannel& channel) {
    return channel.name() + " (" + channel.entry.id + ")";
}

std::vector<std::string> WarningRecorder::updateExtras(const ExtraChannels& extras) {
    std::vector<std::string> ended;
    // The first loop opens or updates each alarming extra; the second closes those whose alarm
    // stopped or that left the list.
    for (int i = 0; i < extras.size(); ++i) {
        const ExtraChannel& c = extras.at(i);
        if (!c.state.alarm) continue;
        // Keyed by sensor ID: fresh is true only on the first tick of a warning.
        auto [it, fresh] = openExtras_.try_emplace(c.entry.id);
        OpenExtra& o = it->second;
        const double past = pastThreshold(c);
        if (fresh) {
            // The threshold text is kept from the start, so the end line can still give it if the
            // sensor disappears.
            o = {begin(past, extraValueText(c)), logExtraName(c) + ": ", logExtraThreshold(c)};
            const std::string text = "warning " + o.what + o.open.worstText + ", " + o.threshold;
            line(text);
            if (events_) event(WarningEvent::Kind::Warning, extraEvent(c), text);
        } else if (c.state.reading && past > o.open.worst) {
            o.open.worst = past;
            o.open.worstText = extraValueText(c);
        }
        if (!events_) continue;
        o.open.last = extraEvent(c);
        // critical stays set until the entry is erased, so the Critical event comes once per
        // warning.
        if (!o.open.critical && atCritical(c)) {
            o.open.critical = true;
            WarningEvent e = o.open.last;
            // The Critical event gives the driver's critical limit as its threshold, without the
            // unit.
            e.threshold = withoutUnit(criticalText(c.entry), e.unit);
            const std::string text = "critical " + o.what + extraValueText(c) + ", critical limit " + criticalText(c.entry);
            event(WarningEvent::Kind::Critical, std::move(e), text);
        }
    }
    // erase returns the next iterator, so entries can be removed while walking the map.
    for (auto it = openExtras_.begin(); it != openExtras_.end();) {
        const int i = extras.find(it->first);
        if (i >= 0 && extras.at(i).state.alarm) {
            ++it;
            continue;
        }
        const OpenExtra& o = it->second;
        const Span span = spanOf(o.open);
        // i below 0 means the sensor is gone from the list; that, or no reading, ends the warning
        // without it being normal.
        const bool lost = i < 0 || !extras.at(i).state.reading;
        const std::string reading = lost ? std::string("no reading") : extraValueText(extras.at(i));
        // A sensor that is gone can only get the threshold recorded at the start.
        const std::string threshold = i < 0 ? o.threshold : logExtraThreshold(extras.at(i));
        const std::string text = std::string(lost ? "ended " : "normal ") + o.what + reading + ", " + threshold +
                                 ", peak " + o.open.worstText + ", lasted " + lastedText(span.lasted, span.off);
        line(text);
        if (!lost) {
            if (events_) event(WarningEvent::Kind::Normal, extraEvent(extras.at(i)), text);
            ended.push_back(extras.at(i).name() + " back to normal after " + lastedText(span.lasted, span.off));
        }
        it = openExtras_.erase(it);
    }
    return ended;
}

void WarningRecorder::acknowledgedExtra(const ExtraChannel& channel) {
    const std::string text =
        "acknowledged " + logExtraName(channel) + ": " + extraValueText(channel) + ", " + logExtraThreshold(channel);
    line(text);
    if (events_) event(WarningEvent::Kind::Acknowledged, extraEvent(channel), text);
}

}  // namespace velmon
