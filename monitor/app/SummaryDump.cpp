#include "SummaryDump.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace velmon::app {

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
