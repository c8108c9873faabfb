#pragma once
// The colours that rich-text tags give parts of a label ("<color=#f00>",
// "<color=green>", nested or not), as runs over the label's shown text, so
// the painter can draw each character in its colour. No OpenGL here.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/math/color.h"

namespace desktop {

// Characters [begin, end) of the shown text (byte offsets) drawn in `color`.
struct ColourRun {
  size_t begin = 0;
  size_t end = 0;
  engine::Color color;
  bool operator==(const ColourRun&) const = default;
};

// "#rgb", "#rgba", "#rrggbb", "#rrggbbaa" or a colour name (red, green,
// blue, yellow, white, black, grey, orange, cyan, magenta, purple, brown,
// lime, navy, ...); nothing for anything else.
std::optional<engine::Color> parseColour(std::string_view value);

// Runs in text order, not overlapping; characters outside every run keep the
// label's own colour. A colour left open runs to the end; a closing tag ends
// the innermost one; a tag with an unknown colour shows the colour outside it.
std::vector<ColourRun> colourRuns(std::string_view richText);

// The colour of the shown character at `index`: its run's, else `base`. A
// run's alpha is multiplied by the base's, so a faded label fades all over.
engine::Color colourAt(const std::vector<ColourRun>& runs, size_t index, engine::Color base);

}  // namespace desktop
