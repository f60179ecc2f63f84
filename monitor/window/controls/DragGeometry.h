// The rules that turn a threshold drag's pointer move into a threshold: a
// gauge's pointer and a bar's markers snap to the steps of their scale. Pure
// functions of the pixels the pages own; the scales' arithmetic they share
// with the painters is in Geometry.h.
#pragma once

#include <optional>

namespace velmon::geometry {

// A pointer drag: delta is the move in pixels from where the pointer was grabbed.
struct TemperatureDrag {
    int pointerTop = 0;
    int threshold = 0;  // a step of the gauge's scale, counted as degrees on the fixed scale
};
// Nothing when the move is outside -2 … 115.
std::optional<TemperatureDrag> temperatureDrag(int delta, int base);

struct VoltageDrag {
    int markerTop = 0;
    float threshold = 0;
};
// Dragging the upper marker of a bar; nothing when the move is refused.
std::optional<VoltageDrag> voltageUpperDrag(int delta, int base, float lower);
// Dragging the lower marker; nothing when the move is refused.
std::optional<VoltageDrag> voltageLowerDrag(int delta, int base, float upper);

}  // namespace velmon::geometry
