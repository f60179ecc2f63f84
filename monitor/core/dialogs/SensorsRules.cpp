/*
 * Parses the sensor library's tab-separated listing into a SensorListing and runs the Sensors
 * dialog's channel choices on it. formLoad fetches and parses the list and copies each channel's
 * current choice into the form. choose and setFactor edit those choices as "VALUE * FACTOR" text.
 * apply writes only the channels whose choice differs from the listing's, as "KEY = VALUE" lines
 * through the port, then reloads and re-reads the list. Without a listing, or when the source is
 * not real, nothing can be chosen and apply sends nothing.
 */
#include "SensorsRules.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/ByteCursor.h"

namespace velmon::dialogs {
namespace {

// These bound memory on an oversized list: fields past the eighth on a line are dropped, and
// reading stops a little past the sensor cap.
constexpr std::size_t kMaxFields = 8;
constexpr std::size_t kMaxSensors = 4096;

// The fields of each line, split at TABs; "-" stands for an empty field.
std::vector<std::vector<std::string>> linesOf(std::string_view text) {
    const platform::ByteSpan span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    platform::ByteCursor cur(span);
    // Starts with one empty line so the first field has a line to go into.
    std::vector<std::vector<std::string>> lines(1);
    std::string field;
    auto endField = [&] {
        // For example, "sensor\tnct/fan1\t-" gives the fields "sensor", "nct/fan1" and "".
        if (lines.back().size() < kMaxFields) lines.back().push_back(field == "-" ? std::string() : field);
        field.clear();
    };
    while (auto b = cur.u8()) {
        if (*b == '\t') {
            endField();
        } else if (*b == '\n') {
            endField();
            // Once more than kMaxSensors + 32 lines are held, the rest of the text is ignored.
            if (lines.size() > kMaxSensors + 32) break;
            lines.emplace_back();
        } else if (*b != 0) {
            field.push_back(static_cast<char>(*b));
        }
    }
    // A last line without a newline still gets its field; an empty trailing field is not added.
    if (!field.empty()) endField();
    return lines;
}

// The whole text must be one finite number: "12.5" reads, while "12.5V", "", "inf" and "nan" do
// not.
std::optional<double> numberOf(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Gives the index of the key in kChannelKeys, or -1 when the key names no channel.
int channelOf(std::string_view key) {
    for (int c = 0; c < kChannelCount; ++c)
        if (key == kChannelKeys[static_cast<std::size_t>(c)]) return c;
    return -1;
}

// The sensor library's word for a channel's kind.
const char* kindWord(int channel) {
    // Voltage, and any kind not named here, falls through to "in".
    switch (kindOf(channelAt(channel))) {
    case ChannelKind::Fan: return "fan";
    case ChannelKind::Temperature: return "temp";
    case ChannelKind::Voltage: break;
    }
    return "in";
}

// The value rounded to the places given, with a point whatever the locale.
std::string decimals(double v, int places) {
    // For example, decimals(1234.56, 0) gives "1235" and decimals(1.2, 3) gives "1.200".
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", places, v);
    return text;
}

}  // namespace

// The first field selects the line's kind: source needs 3 fields, config 2, sensor 7 (and is taken
// only up to kMaxSensors), and channel 5. Other lines, and lines with too few fields, are ignored.
// A later source or channel line overwrites an earlier one.
std::optional<SensorListing> parseSensorListing(std::string_view text) {
    SensorListing out;
    bool sourceSeen = false;
    for (const auto& f : linesOf(text)) {
        if (f.empty()) continue;
        if (f[0] == "source" && f.size() >= 3) {
            out.source = f[1];
            out.real = f[2] == "real";
            sourceSeen = true;
        } else if (f[0] == "config" && f.size() >= 2) {
            out.configPath = f[1];
        } else if (f[0] == "sensor" && f.size() >= 7 && out.sensors.size() < kMaxSensors) {
            // A value that does not read as a number becomes no value, which is shown as "no
            // reading".
            out.sensors.push_back({f[1], f[2], f[3], f[4], numberOf(f[5]), f[6]});
        } else if (f[0] == "channel" && f.size() >= 5) {
            const int c = channelOf(f[1]);
            if (c < 0) continue;
            auto& entry = out.channels[static_cast<std::size_t>(c)];
            // "auto" is stored as an empty choice, the same empty choice that apply writes back as
            // "auto".
            entry.choice = f[2] == "auto" ? std::string() : f[2];
            entry.target = f[3];
            entry.why = f[4];
        }
    }
    // Text without a source line is not a listing, whatever else it holds.
    if (!sourceSeen) return std::nullopt;
    return out;
}

bool listedInDialog(const SensorEntry& sensor) {
    return sensor.kind == "fan" || sensor.kind == "temp" || sensor.kind == "in";
}

std::string sensorValueText(const SensorEntry& s) {
    if (!s.value) return "no reading";
    if (s.kind == "fan") return decimals(*s.value, 0) + " RPM";
    if (s.kind == "temp") return decimals(*s.value, 1) + " \u00b0C";
    if (s.kind == "in") return decimals(*s.value, 3) + " V";
    return decimals(*s.value, 3);
}

// Copies valid UTF-8 sequences unchanged and replaces each byte that starts no valid sequence with
// U+FFFD, then resumes at the next byte. For example, 0xC0 0xAF gives two replacement characters:
// 0xC0 opens a 2-byte form whose value 0x2F is below 0x80, and 0xAF alone opens nothing.
std::string readableLabel(std::string_view bytes, bool* notUtf8) {
    std::string out;
    bool bad = false;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        bool ok = n != 0 && i + n <= bytes.size();
        for (std::size_t k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
        if (ok && n > 1) {
            // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
            std::uint32_t cp = b & (0x7F >> n);
            for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
            // kLeast[n] is the smallest value an n-byte form may carry; the lead byte contributed
            // its low bits under the mask 0x7F >> n, and each continuation byte added six more.
            static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
            ok = cp >= kLeast[n] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        }
        if (!ok) {
            out += "\xEF\xBF\xBD";
            bad = true;
            ++i;
            continue;
        }
        out.append(bytes.substr(i, n));
        i += n;
    }
    // notUtf8 may be null; when it is given, it tells whether any replacement was made.
    if (notUtf8) *notUtf8 = bad;
    return out;
}

std::vector<ChannelOffer> offersFor(int channel, const SensorListing& listing) {
    // The two fixed offers always come first, "automatic" with value "" and "none" with value
    // "none"; an out-of-range channel gets only these.
    std::vector<ChannelOffer> out{{"automatic", ""}, {"none", "none"}};
    if (channel < 0 || channel >= kChannelCount) return out;
    // While the built-in map is in force, say what it reads.
    const ChannelEntry& now = listing.channels[static_cast<std::size_t>(channel)];
    // For example, an automatic choice whose target is T reads "automatic (T)", and one with no
    // target reads "automatic (absent)".
    if (now.choice.empty()) out[0].text += now.target.empty() ? " (absent)" : " (" + now.target + ")";
    for (const auto& s : listing.sensors) {
        // Only sensors of the channel's kind are offered. The label is added only when it differs
        // from the feature name, and it is passed through readableLabel first.
        if (s.kind != kindWord(channel)) continue;
        std::string text = s.chip + "/" + s.feature;
        if (!s.label.empty() && s.label != s.feature) text += " \"" + readableLabel(s.label) + "\"";
        out.push_back({text + "  " + sensorValueText(s), s.chip + "/" + s.feature});
    }
    return out;
}

// Splits at the first '*': trailing spaces are cut from the value, and spaces after the star are
// skipped. For example, "nct/in3 * 2.5" gives "nct/in3" and 2.5. Text without a star, or with an
// unreadable factor, gives a factor of 1.
SplitChoice splitChoice(const std::string& choice) {
    const std::size_t star = choice.find('*');
    if (star == std::string::npos) return {choice, 1.0};
    std::string value = choice.substr(0, star);
    while (!value.empty() && value.back() == ' ') value.pop_back();
    const auto f = numberOf(std::string(choice.substr(choice.find_first_not_of(' ', star + 1) == std::string::npos
                                                          ? choice.size()
                                                          : choice.find_first_not_of(' ', star + 1))));
    return {value, f.value_or(1.0)};
}

std::string joinChoice(const std::string& value, double factor) {
    // Empty, "none" and a factor of exactly 1 are written without a factor, so splitChoice gives
    // back the bare value. Otherwise %g writes the factor, so 2.5 gives "value * 2.5".
    if (value.empty() || value == "none" || factor == 1.0) return value;
    char text[48];
    std::snprintf(text, sizeof text, "%g", factor);
    return value + " * " + text;
}

SensorsRules::SensorsRules(SensorChoicePort& port) : port_(port) {}

void SensorsRules::formLoad() {
    loaded_ = true;
    // Each load starts from a fresh form, so nothing from an earlier opening remains.
    form_ = SensorsForm{};
    if (const auto text = port_.sensorList()) form_.listing = parseSensorListing(*text);
    if (!form_.listing) {
        form_.status = kNoListText;
        return;
    }
    for (int c = 0; c < kChannelCount; ++c)
        form_.chosen[static_cast<std::size_t>(c)] = form_.listing->channels[static_cast<std::size_t>(c)].choice;
    // Only a real source's channels can be chosen; the rows of any other source are still shown.
    form_.canChoose = form_.listing->real;
    if (!form_.canChoose)
        form_.status = "These are the channels of the \"" + form_.listing->source +
                       "\" source: the choice applies to real sensors (hwmon) only.";
    noteMissingChoices();
}

void SensorsRules::refresh() {
    // Does nothing between formUnload and the next formLoad.
    if (!loaded_) return;
    const auto text = port_.sensorList();
    auto listing = text ? parseSensorListing(*text) : std::nullopt;
    if (!listing) return;  // the rows keep the last list
    form_.listing = std::move(listing);
    noteMissingChoices();
}

// A sensor chosen but not in the list: the choice stays and is said.
void SensorsRules::noteMissingChoices() {
    // Only the first channel whose chosen full name is missing is reported, and its message
    // overwrites the status; when all names are found, the status is left as it was.
    if (!form_.listing || !form_.canChoose) return;
    for (int c = 0; c < kChannelCount; ++c) {
        const std::string value = splitChoice(form_.chosen[static_cast<std::size_t>(c)]).value;
        if (value.empty() || value == "none") continue;
        bool there = false;
        for (const auto& s : form_.listing->sensors) there = there || (s.chip + "/" + s.feature) == value;
        // A pattern ("nct6798-*/fan2") is resolved by the library; only a full name can be missed.
        if (!there && value.find('*') == std::string::npos) {
            form_.status = value + " (" + kChannelCaptions[static_cast<std::size_t>(c)] +
                           ") is not there now: the channel is absent until it comes back.";
            return;
        }
    }
}

void SensorsRules::choose(int channel, std::string value) {
    if (channel < 0 || channel >= kChannelCount || !form_.canChoose) return;
    auto& chosen = form_.chosen[static_cast<std::size_t>(channel)];
    // Only channels 5 and up carry a factor. Choosing a new sensor there keeps the factor already
    // set, while lower channels always get a bare value.
    const double factor = channel >= 5 ? splitChoice(chosen).factor : 1.0;
    chosen = joinChoice(value, factor);
}

void SensorsRules::setFactor(int channel, double factor) {
    if (channel < 5 || channel >= kChannelCount || !form_.canChoose) return;
    // The factor must lie in 0.001 … 1000; NaN fails both comparisons and is refused too.
    if (!(factor >= 0.001 && factor <= 1000.0)) return;
    auto& chosen = form_.chosen[static_cast<std::size_t>(channel)];
    chosen = joinChoice(splitChoice(chosen).value, factor);
}

bool SensorsRules::apply() {
    // With nothing that can be saved, apply counts as success.
    if (!form_.listing || !form_.canChoose) return true;
    std::string lines;
    for (int c = 0; c < kChannelCount; ++c) {
        const auto at = static_cast<std::size_t>(c);
        // Only channels whose choice differs from the listing's are written, and an empty choice
        // is written as "auto".
        if (form_.chosen[at] == form_.listing->channels[at].choice) continue;
        lines += std::string(kChannelKeys[at]) + " = " + (form_.chosen[at].empty() ? "auto" : form_.chosen[at]) + "\n";
    }
    if (lines.empty()) return true;
    std::string message;
    // On failure the port's message becomes the status, the form keeps its choices, and false is
    // returned.
    if (!port_.save(lines, message)) {
        form_.status = "zorv.conf was not changed: " + message;
        return false;
    }
    // The library reloads its map, then refresh re-reads the list so that the listing's choices
    // match what was saved and the next apply writes only new changes.
    port_.reload();
    form_.status = "Saved in " + message + ".";
    refresh();
    return true;
}

// Any later refresh is ignored until formLoad runs again.
void SensorsRules::formUnload() { loaded_ = false; }

}  // namespace velmon::dialogs
