// The Summary values as the dump names them, read from the window.
#include "ChannelCatalog.h"
#include "LazyMainWindow.h"
#include "SummaryDump.h"

namespace velmon::app {

void summaryTexts(const window::LazyMainWindow& window, SummaryDump::Texts& texts) {
    static constexpr struct {
        Ctl ctl;
        ChannelKind kind;
        const char* name;
    } kValues[] = {{Ctl::FanSummaryValue, ChannelKind::Fan, "fan"},
                   {Ctl::TempSummaryValue, ChannelKind::Temperature, "temp"},
                   {Ctl::VoltSummaryValue, ChannelKind::Voltage, "volt"}};
    for (const auto& v : kValues) {
        for (int i = 0; i < countOf(v.kind); ++i) {
            // textSet gives null for a value the core never set; its key is left alone, so the
            // dump keeps its last text. A set value of the second temperature lands under "temp
            // 1".
            if (const std::string* text = window.textSet({v.ctl, i}))
                texts[std::string(v.name) + ' ' + std::to_string(i)] = *text;
        }
    }
}

}  // namespace velmon::app
