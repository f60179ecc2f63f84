#include "SummaryDump.h"

#include <cstdio>
#include <fstream>
#include <string>

#include "ExtraSensors.h"

namespace velmon::app {
namespace {

const char* summaryName(Ctl ctl) {
    switch (ctl) {
        case Ctl::FanSummaryValue: return "fan";
        case Ctl::TempSummaryValue: return "temp";
        case Ctl::VoltSummaryValue: return "volt";
        default: return nullptr;
    }
}

}  // namespace

void SummaryDump::setText(ControlRef control, const std::string& text) {
    inner_.setText(control, text);
    if (const char* name = summaryName(control.ctl))
        note(std::string(name) + ' ' + std::to_string(control.index), text);
}

void SummaryDump::extrasChanged(const ExtraChannels& extras, int channel) {
    inner_.extrasChanged(extras, channel);
    if (path_.empty()) return;
    const auto noteOne = [&](int i) {
        const ExtraChannel& c = extras.at(i);
        const std::string key = "extra " + c.entry.id;
        if (!c.state.watched) {
            if (texts_.count(key) != 0) note(key, "not watched");
            return;
        }
        note(key, extraValueText(c) + ", " + extraThresholdText(c) + (c.state.alarm ? ", alarm" : ""));
    };
    if (channel >= 0 && channel < extras.size()) {
        noteOne(channel);
        return;
    }
    for (int i = 0; i < extras.size(); ++i) noteOne(i);
}

void SummaryDump::noteTray(const TrayIconRecord& record) { note("tray", trayTip(record)); }

void SummaryDump::note(const std::string& key, const std::string& text) {
    if (path_.empty()) return;
    auto& slot = texts_[key];
    if (slot == text) return;
    slot = text;
    // Written whole and renamed, so a reader never sees half a file.
    const std::string tmp = path_ + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        for (const auto& [name, value] : texts_) out << name << " = " << value << '\n';
    }
    std::rename(tmp.c_str(), path_.c_str());
}

}  // namespace velmon::app
