// libvelmon-art.so: the SVG renderer, loaded by the tray program when it
// first draws a picture it does not carry ready-made.
#include "ArtTable.h"

extern "C" __attribute__((visibility("default"))) bool velmonArtRender(int id, double ratio, QImage* out) {
    if (out == nullptr || id < 0 || id > static_cast<int>(velmon::art::Art::TrayUnwatched)) return false;
    *out = velmon::art::detail::render(static_cast<velmon::art::Art>(id), ratio);
    return true;
}
