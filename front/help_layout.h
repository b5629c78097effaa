// Help layout: arranges the controls' help, the title over three columns (keys, the
// controller's buttons, what they do), so that it fits across the picture, and keeps the
// arrangement while the bindings stay.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "input.h"

namespace skarrow {

// A pixel closer than the read-outs' lines, which the font's ink allows, so that a list broken
// over several lines still leaves the help room below the read-outs.
inline constexpr int32_t kHelpLineHeight = 14;

// One line of text, its top-left corner relative to the help's.
struct HelpText {
  int32_t X, Y;
  std::string Text;
};
struct HelpLayout {
  int32_t Width = 0, Height = 0;  // the text's extent
  std::vector<HelpText> Texts;
};

// How many pixels wide a text is drawn.
using TextMeasure = std::function<int32_t(const std::string&)>;

// The help for the controls as bound. Each column is as wide as its longest entry; where the
// three would be wider than room, the keys' and the buttons' lists break after their commas
// over as few lines as it takes. A single name wider than its column keeps a line of its own.
HelpLayout LayOutHelp(const Controls& controls, int32_t room, const TextMeasure& width);

// The help laid out once for the bindings it shows, and again only when they change, so that the
// frames that show it measure no text. Its room and the measure's font stay the same for a run.
class HelpCard {
 public:
  const HelpLayout& For(const Controls& controls, int32_t room, const TextMeasure& width);

 private:
  Bindings keys_;
  PadBindings pad_;
  std::optional<HelpLayout> layout_;
};

}  // namespace skarrow
