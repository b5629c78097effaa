// Help layout: the lists of names are measured once, name by name, so that every way of
// breaking them can be tried without drawing.
#include "help_layout.h"

#include <algorithm>

namespace skarrow {

namespace {

constexpr int32_t kColumnGap = 14;
constexpr int32_t kTitleGap = 5;  // between the title and the table

// The title, which names the inputs that close the help.
std::string HelpTitle(const Controls& controls) {
  const auto help = static_cast<size_t>(Action::Help);
  std::string closers = KeyNames(controls.Keys[help]);
  const std::string buttons = ButtonNames(controls.Pad.Actions[help]);
  if (!closers.empty() && !buttons.empty()) closers += " or ";
  closers += buttons;
  return closers.empty() ? "Controls" : "Controls (" + closers + " to go back to the game)";
}

// A list of names as the help shows it, "A, B, C", with each name's width.
struct NameList {
  std::vector<std::string> Names;
  std::vector<int32_t> Widths;
};

// The widths that join the names: ", " between two on a line, "," after the last name of a line
// that the list goes on from.
struct Joints {
  int32_t Separator, Comma;
};

NameList Measured(const std::string& list, const TextMeasure& width) {
  NameList measured;
  for (size_t start = 0; start <= list.size();) {
    const size_t comma = std::min(list.find(", ", start), list.size());
    measured.Names.push_back(list.substr(start, comma - start));
    measured.Widths.push_back(width(measured.Names.back()));
    start = comma + 2;
  }
  return measured;
}

// The index of the first name of each line when the list fills lines no wider than cap in turn.
std::vector<size_t> LineStarts(const NameList& list, int32_t cap, const Joints& joints) {
  std::vector<size_t> starts = {0};
  const std::vector<int32_t>& widths = list.Widths;
  int32_t line = widths[0];
  for (size_t i = 1; i < widths.size(); ++i) {
    const int32_t comma = i + 1 < widths.size() ? joints.Comma : 0;
    if (line + joints.Separator + widths[i] + comma <= cap) {
      line += joints.Separator + widths[i];
    } else {
      starts.push_back(i);
      line = widths[i];
    }
  }
  return starts;
}

// The list's lines, broken at starts, each but the last ending in its comma.
std::vector<std::string> Lines(const NameList& list, const std::vector<size_t>& starts) {
  std::vector<std::string> lines;
  for (size_t line = 0; line < starts.size(); ++line) {
    const size_t end = line + 1 < starts.size() ? starts[line + 1] : list.Names.size();
    std::string text = list.Names[starts[line]];
    for (size_t i = starts[line] + 1; i < end; ++i) text += ", " + list.Names[i];
    if (end < list.Names.size()) text += ",";
    lines.push_back(text);
  }
  return lines;
}

// Every width that a line of the list can have: the caps worth trying.
void AddLineWidths(const NameList& list, const Joints& joints, std::vector<int32_t>& widths) {
  for (size_t first = 0; first < list.Widths.size(); ++first) {
    int32_t line = list.Widths[first];
    for (size_t last = first; last < list.Widths.size(); ++last) {
      if (last > first) line += joints.Separator + list.Widths[last];
      widths.push_back(line + (last + 1 < list.Widths.size() ? joints.Comma : 0));
    }
  }
}

struct Row {
  NameList Keys, Buttons;
  std::string Does;
};

// How wide the keys' column may be, of the room that the keys and the buttons share: the width
// that gives the table the fewest lines, with the buttons' column taking the rest.
int32_t KeysCap(const std::vector<Row>& rows, int32_t room, const Joints& joints) {
  std::vector<int32_t> caps;
  for (const Row& row : rows) AddLineWidths(row.Keys, joints, caps);
  std::vector<int32_t> buttons;
  for (const Row& row : rows) AddLineWidths(row.Buttons, joints, buttons);
  for (const int32_t width : buttons) caps.push_back(room - width);
  std::sort(caps.begin(), caps.end());
  caps.erase(std::unique(caps.begin(), caps.end()), caps.end());
  int32_t best = room / 2;
  size_t fewest = SIZE_MAX;
  for (const int32_t cap : caps) {
    if (cap < 0 || cap > room) continue;
    size_t lines = 0;
    for (const Row& row : rows) {
      lines += std::max(LineStarts(row.Keys, cap, joints).size(),
                        LineStarts(row.Buttons, room - cap, joints).size());
    }
    if (lines < fewest) fewest = lines, best = cap;
  }
  return best;
}

}  // namespace

HelpLayout LayOutHelp(const Controls& controls, int32_t room, const TextMeasure& width) {
  std::vector<Row> rows;
  rows.push_back({Measured("Keys", width), Measured("Controller", width), ""});
  for (const ControlLine& line : ControlLines(controls.Keys, controls.Pad)) {
    rows.push_back({Measured(line.Keys.empty() ? "(no key)" : line.Keys, width),
                    Measured(line.Buttons, width), line.Does});
  }
  int32_t does = 0;
  for (const Row& row : rows) does = std::max(does, width(row.Does));
  const Joints joints{width(", "), width(",")};
  const int32_t listsRoom = room - does - 2 * kColumnGap;
  const int32_t keysCap = KeysCap(rows, listsRoom, joints);

  struct Cells {
    std::vector<std::string> Keys, Buttons;
  };
  std::vector<Cells> cells;
  int32_t keys = 0, buttons = 0;
  for (const Row& row : rows) {
    cells.push_back({Lines(row.Keys, LineStarts(row.Keys, keysCap, joints)),
                     Lines(row.Buttons, LineStarts(row.Buttons, listsRoom - keysCap, joints))});
    for (const std::string& line : cells.back().Keys) keys = std::max(keys, width(line));
    for (const std::string& line : cells.back().Buttons) buttons = std::max(buttons, width(line));
  }

  HelpLayout layout;
  const std::string title = HelpTitle(controls);
  layout.Texts.push_back({0, 0, title});
  const int32_t buttonsX = keys + kColumnGap, doesX = buttonsX + buttons + kColumnGap;
  int32_t y = kHelpLineHeight + kTitleGap;
  for (size_t i = 0; i < rows.size(); ++i) {
    layout.Texts.push_back({doesX, y, rows[i].Does});
    const size_t lines = std::max(cells[i].Keys.size(), cells[i].Buttons.size());
    for (size_t line = 0; line < lines; ++line, y += kHelpLineHeight) {
      if (line < cells[i].Keys.size()) layout.Texts.push_back({0, y, cells[i].Keys[line]});
      if (line < cells[i].Buttons.size()) {
        layout.Texts.push_back({buttonsX, y, cells[i].Buttons[line]});
      }
    }
  }
  layout.Width = std::max(doesX + does, width(title));
  layout.Height = y;
  return layout;
}

const HelpLayout& HelpCard::For(const Controls& controls, int32_t room, const TextMeasure& width) {
  if (!layout_ || keys_ != controls.Keys || pad_ != controls.Pad) {
    layout_ = LayOutHelp(controls, room, width);
    keys_ = controls.Keys;
    pad_ = controls.Pad;
  }
  return *layout_;
}

}  // namespace skarrow
