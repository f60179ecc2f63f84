#include "SummaryDump.h"

#include <cstdio>
#include <fstream>
#include <string>

#include "ChannelCatalog.h"
#include "MainWindow.h"

namespace velmon::app {

void summaryTexts(const window::MainWindow& window, SummaryDump::Texts& texts) {
    static constexpr struct {
        Ctl ctl;
        ChannelKind kind;
        const char* name;
    } kValues[] = {{Ctl::FanSummaryValue, ChannelKind::Fan, "fan"},
                   {Ctl::TempSummaryValue, ChannelKind::Temperature, "temp"},
                   {Ctl::VoltSummaryValue, ChannelKind::Voltage, "volt"}};
    for (const auto& v : kValues) {
        for (int i = 0; i < countOf(v.kind); ++i) {
            if (const std::string* text = window.textSet({v.ctl, i}))
                texts[std::string(v.name) + ' ' + std::to_string(i)] = *text;
        }
    }
}

void SummaryDump::update() {
    if (path_.empty() || !look_) return;
    Texts now = texts_;
    look_(now);
    if (now == texts_) return;
    texts_ = std::move(now);
    // Written whole and renamed, so a reader never sees half a file.
    const std::string tmp = path_ + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        for (const auto& [name, value] : texts_) out << name << " = " << value << '\n';
    }
    std::rename(tmp.c_str(), path_.c_str());
}

}  // namespace velmon::app
