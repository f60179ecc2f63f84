// Pictures compared pixel for pixel with the PNGs kept in the repository.
//   VELMON_PIXELS_EXPECTED  the folder of the kept PNGs (one per screen ratio)
//   VELMON_PIXELS_FAILED    where a picture that differs is written, with a
//                           picture of its differences beside it
//   VELMON_PIXELS_UPDATE=1  writes the kept PNGs anew instead (scripts/update-pixels)
#pragma once

#include <QImage>

#include <string>

namespace velmon::pixels {

struct Verdict {
    bool same = false;
    std::string said;  // what differs, and where its pictures were written
};

// Compares picture with the kept PNG name (".png" added), or keeps it when
// updating. A missing PNG is a difference, never a pass.
Verdict compareWithKept(const std::string& name, const QImage& picture);

// The picture of the differences: the expected picture dimmed, every pixel
// that differs in full magenta, and the rest of a larger picture in dark blue.
QImage differences(const QImage& expected, const QImage& actual, int* count = nullptr);

}  // namespace velmon::pixels
