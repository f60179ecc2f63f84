// For the end-to-end tests: with VELMON_TEST_DUMP naming a file, the texts
// the core last set on the Summary page's values are kept there as
// "control index = text" lines, and the tray icon's tooltip as "tray = text",
// so a test reads what the user would see (or hear of: a tooltip stands for
// the beeps). The dump hears the monitor's news and looks then; without the
// variable it is not made.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "MonitorNews.h"

namespace velmon::window {
class LazyMainWindow;
}

namespace velmon::app {

class SummaryDump final : public MonitorObserver {
public:
    using Texts = std::map<std::string, std::string>;
    // look adds what stands now to the texts it is given; what it leaves out
    // keeps its last text.
    // Hears news for its lifetime.
    SummaryDump(MonitorNews& news, std::string path, std::function<void(Texts&)> look)
        : news_(news), path_(std::move(path)), look_(std::move(look)) {
        news_.subscribe(*this);
    }
    ~SummaryDump() override { news_.unsubscribe(*this); }
    SummaryDump(const SummaryDump&) = delete;
    SummaryDump& operator=(const SummaryDump&) = delete;

    void ticked() override { update(); }
    void changed() override { update(); }
    void update();

private:
    MonitorNews& news_;
    std::string path_;
    std::function<void(Texts&)> look_;
    Texts texts_;
};

// The Summary values the core has set on the window: "fan 0", "temp 1", "volt 6".
void summaryTexts(const window::LazyMainWindow& window, SummaryDump::Texts& texts);

}  // namespace velmon::app
