#include "Art.h"

#include "ArtTable.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>

namespace velmon::art {
namespace {

using detail::entry;

template <std::size_t N>
Art pick(const std::array<Art, N>& items, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= N) index = 0;
    return items[static_cast<std::size_t>(index)];
}

QHash<int, QImage>& cache() {
    static QHash<int, QImage> renderings;
    return renderings;
}

// Renderings at a ratio above 1, by picture and ratio in ten-thousandths
// (a desktop at 110 dpi has 1.1458…).
QHash<QPair<int, int>, QImage>& sharpCache() {
    static QHash<QPair<int, int>, QImage> renderings;
    return renderings;
}

}  // namespace

QImage image(Art id) {
    QHash<int, QImage>& cache = art::cache();
    const int key = static_cast<int>(id);
    auto it = cache.constFind(key);
    if (it != cache.constEnd()) return *it;
    QImage img = detail::render(id, 1);
    cache.insert(key, img);
    return img;
}

// Beyond this the panel alone would take hundreds of megabytes; Qt scales
// the rendering at this ratio up the rest of the way.
constexpr qreal kMostRatio = 8.0;

QImage image(Art id, qreal ratio) {
    if (!(ratio > 1)) return image(id);
    QHash<QPair<int, int>, QImage>& cache = sharpCache();
    const QPair<int, int> key(static_cast<int>(id), static_cast<int>(std::lround(std::min(ratio, kMostRatio) * 10000)));
    auto it = cache.constFind(key);
    if (it != cache.constEnd()) return *it;
    QImage img = detail::render(id, std::min(ratio, kMostRatio));
    cache.insert(key, img);
    return img;
}

void trim() {
    QHash<QPair<int, int>, QImage>& sharp = sharpCache();
    for (auto it = sharp.begin(); it != sharp.end();) {
        if (it->isDetached()) it = sharp.erase(it);
        else ++it;
    }
    QHash<int, QImage>& cache = art::cache();
    for (auto it = cache.begin(); it != cache.end();) {
        const auto id = static_cast<Art>(it.key());
        // The tube pair is drawn again at every change of a gauge.
        const bool redrawn = id == Art::Stick || id == Art::StickSilhouette;
        if (!redrawn && it->isDetached()) it = cache.erase(it);
        else ++it;
    }
}

bool cached(Art id) { return art::cache().contains(static_cast<int>(id)); }

QSize size(Art id) { return entry(id).size; }

Art buttonDown(int item) {
    return pick(std::array{Art::ButtonFanDown, Art::ButtonTempDown, Art::ButtonVoltDown, Art::ButtonSummaryDown}, item);
}
Art ovalDown(int item) { return pick(std::array{Art::OvalCloseDown, Art::OvalSettingDown, Art::OvalSystemDown}, item); }
Art dialPlate(int fan) { return pick(std::array{Art::DialCpu, Art::DialPower, Art::DialChassis}, fan); }
Art gauge(int index) { return pick(std::array{Art::GaugeCpu, Art::GaugeMainboard}, index); }
Art voltageBar(int channel) {
    return pick(std::array{Art::BarVcore, Art::BarVcore, Art::BarPlus3V3, Art::BarPlus5V, Art::BarPlus12V,
                           Art::BarMinus12V, Art::BarMinus5V},
                channel);
}

}  // namespace velmon::art
