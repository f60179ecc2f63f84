/*
 * Turns zorv.conf channel lines into the map of which chip feature each channel reads.
 * parseFeatureTarget checks one line's text, userMapFromConfig gathers the parsed lines per
 * channel with a problem string for each bad one, and resolveMap lays them over builtInMap, using
 * findChip and ChipInfo::has to confirm that the named chip and feature exist. Chips are searched
 * in byName's order, so a pattern matching several chips picks the same one on every start. Every
 * unread channel ends with a reason, from the user's line or from absenceReason.
 */
#include "HwmonMap.h"

#include <algorithm>

#include "platform/ByteCursor.h"

namespace zorv::hwmon {
namespace {

bool isChipChar(std::uint8_t b) {
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' || b == '_';
}

}  // namespace

std::vector<const ChipInfo*> byName(const std::vector<ChipInfo>& chips) {
    std::vector<const ChipInfo*> sorted;
    for (const auto& c : chips) sorted.push_back(&c);
    // stable_sort keeps the incoming order among equal names; the pointers stay valid only while
    // the chips vector is unchanged.
    std::stable_sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->name < b->name; });
    return sorted;
}

bool ChipInfo::has(std::string_view feature) const {
    return std::any_of(features.begin(), features.end(), [&](const FeatureInfo& f) { return f.name == feature; });
}

std::optional<FeatureTarget> parseFeatureTarget(std::string_view text) {
    constexpr std::size_t kMaxLength = 128;
    if (text.size() > kMaxLength) return std::nullopt;
    if (text == "none") return FeatureTarget{};
    const platform::ByteSpan span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    platform::ByteCursor cur(span);

    std::string chip;
    // span.u8 yields nothing past the end, which ends the loop; scanning stops at the first byte
    // that cannot be in a chip name.
    while (auto b = span.u8(cur.pos())) {
        if (!isChipChar(*b)) break;
        chip.push_back(static_cast<char>(*b));
        cur.skip(1);
    }
    // A '*' is taken only right after a '-', so "nct6798-*" passes while "nct*" and a bare "*"
    // fail.
    if (auto star = span.u8(cur.pos()); star && *star == '*') {
        if (chip.empty() || chip.back() != '-') return std::nullopt;
        chip.push_back('*');
        cur.skip(1);
    }
    if (chip.empty() || chip.front() == '-') return std::nullopt;
    auto slash = cur.u8();
    if (!slash || *slash != '/') return std::nullopt;

    // A feature is a type word and a number: fan2, in0, temp1, power1.
    std::string feature;
    while (auto b = span.u8(cur.pos())) {
        if (!((*b >= 'a' && *b <= 'z') || *b == '_')) break;
        feature.push_back(static_cast<char>(*b));
        cur.skip(1);
    }
    const std::size_t letters = feature.size();
    while (auto b = span.u8(cur.pos())) {
        if (!(*b >= '0' && *b <= '9')) break;
        feature.push_back(static_cast<char>(*b));
        cur.skip(1);
    }
    // Both parts are required: "fan" and "2" fail, "fan2" passes.
    if (letters == 0 || feature.size() == letters) return std::nullopt;
    // With nothing after the feature, the factor stays 1.0.
    if (cur.remaining() == 0) return FeatureTarget{std::move(chip), std::move(feature)};

    auto skipBlanks = [&] {
        while (auto b = span.u8(cur.pos())) {
            if (*b != ' ' && *b != '\t') break;
            cur.skip(1);
        }
    };
    skipBlanks();
    auto star = cur.u8();
    if (!star || *star != '*') return std::nullopt;
    skipBlanks();
    // A plain decimal: digits, at most one point, digits.
    std::string number;
    bool point = false;
    while (auto b = span.u8(cur.pos())) {
        // A second '.' ends the loop, and the leftover text then fails the check below.
        if (*b == '.' && !point) point = true;
        else if (!(*b >= '0' && *b <= '9')) break;
        number.push_back(static_cast<char>(*b));
        cur.skip(1);
    }
    // The whole rest must be the number: "6" passes, while "6 x", "." and numbers over 16
    // characters fail.
    if (cur.remaining() != 0 || number.empty() || number == "." || number.size() > 16) return std::nullopt;
    double factor = 0;
    // Digits are gathered ignoring the point, then divided by ten once per fractional digit:
    // "2.50" gives 250, then 2.5.
    for (char c : number) {
        if (c == '.') continue;
        factor = factor * 10 + (c - '0');
    }
    if (const auto dot = number.find('.'); dot != std::string::npos)
        for (std::size_t i = dot + 1; i < number.size(); ++i) factor /= 10;
    // The negated form also rejects NaN; "0" falls below kMinFactor and fails.
    if (!(factor >= kMinFactor && factor <= kMaxFactor)) return std::nullopt;
    return FeatureTarget{std::move(chip), std::move(feature), factor};
}

UserMap userMapFromConfig(const Config& config) {
    UserMap user;
    for (const auto& [key, value] : config.entries) {
        const auto channel = channelFromName(key);
        if (!channel) continue;
        auto wanted = parseFeatureTarget(value);
        // Only a voltage is read through a divider.
        if (wanted && wanted->factor != 1.0 && !isVoltage(*channel)) {
            user.problems.push_back(key + " = " + value + ": a factor is for voltages only");
            continue;
        }
        if (!wanted) {
            user.problems.push_back(key + " = " + value + ": not CHIP/FEATURE (for example nct6798-isa-0290/fan2)");
            continue;
        }
        // A later entry for the same channel replaces the earlier one.
        user.channels[static_cast<std::size_t>(*channel)] = std::move(wanted);  // the last line wins
    }
    return user;
}

const ChipInfo* findChip(const std::vector<ChipInfo>& chips, std::string_view pattern) {
    for (auto* c : byName(chips)) {
        // A bare prefix such as "nct6798" matches "nct6798-isa-0290".
        if (c->name == pattern || c->prefix == pattern) return c;
        // "nct6798-*" is cut to "nct6798-" and matched against the start of each full name.
        if (pattern.ends_with("-*") && c->name.starts_with(pattern.substr(0, pattern.size() - 1))) return c;
    }
    return nullptr;
}

ResolvedMap resolveMap(const std::vector<ChipInfo>& chips, const UserMap& user) {
    // Starts from the built-in map, with the user's problem lines as the first notes and every
    // factor at 1.
    ResolvedMap out{builtInMap(chips), {}, {}, user.problems};
    for (int i = 0; i < kChannelCount; ++i) {
        const auto& wanted = user.channels[static_cast<std::size_t>(i)];
        if (!wanted) continue;
        auto& slot = out.channels[static_cast<std::size_t>(i)];
        auto& why = out.why[static_cast<std::size_t>(i)];
        out.fromUser[static_cast<std::size_t>(i)] = true;
        // A user line replaces the built-in entry even when its target is missing, so the channel
        // goes unread instead of falling back.
        slot.reset();
        if (wanted->chipPattern.empty()) {
            why = "not mapped (zorv.conf: none)";
            continue;
        }
        const std::string target = wanted->chipPattern + "/" + wanted->feature;
        const ChipInfo* chip = findChip(chips, wanted->chipPattern);
        if (!chip)
            out.notes.push_back(std::string(channelName(static_cast<Channel>(i))) + ": no chip " + wanted->chipPattern);
        else if (!chip->has(wanted->feature))
            out.notes.push_back(std::string(channelName(static_cast<Channel>(i))) + ": " + chip->name +
                                " has no feature " + wanted->feature);
        else {
            slot = FeatureRef{chip->name, wanted->feature};
            out.factor[static_cast<std::size_t>(i)] = wanted->factor;
        }
        if (!slot) why = "no such sensor (zorv.conf names " + target + ")";
    }
    // Only channels without a reason from the user get the built-in absence reason.
    for (int i = 0; i < kChannelCount; ++i)
        if (!out.channels[static_cast<std::size_t>(i)] && out.why[static_cast<std::size_t>(i)].empty())
            out.why[static_cast<std::size_t>(i)] = absenceReason(chips, static_cast<Channel>(i));
    return out;
}

std::int16_t toExportUnits(Channel channel, double value) {
    const bool volts = isVoltage(channel);
    // Volts become millivolts before clamp16: 1.2 V gives 1200. Other channels pass unchanged.
    return clamp16(volts ? value * 1000.0 : value);
}

}  // namespace zorv::hwmon
