#include "platform/terminal/terminal_output.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/terminal/erase_search.h"
#include "platform/terminal/escape_sequences.h"
#include "platform/terminal/row_painter.h"

// What a frame works on besides the view's cells: where each row's
// painting started, the erases' scratch, the frame's own bytes.
struct FrameScratch {
  paint::RowStarts starts;
  paint::EraseScratch erases;
  std::string frame;
};

TerminalView::TerminalView(int rows, Charset set)
    : cells(rows, kUnknownCell), pen{{}, false, false}, charset(set) {}
TerminalView::TerminalView(const TerminalView& other)
    : cells(other.cells), pen(other.pen), charset(other.charset), inStep(other.inStep) {}
TerminalView& TerminalView::operator=(const TerminalView& other) {
  if (this == &other) return *this;
  cells = other.cells;
  pen = other.pen;
  charset = other.charset;
  inStep = other.inStep;
  return *this;
}
TerminalView::TerminalView(TerminalView&&) noexcept = default;
TerminalView& TerminalView::operator=(TerminalView&&) noexcept = default;
TerminalView::~TerminalView() = default;

namespace paint {
namespace {

// The rows from `first` on (those above it show what is wanted).
bool PaintRows(const ScreenGrid& wanted, TerminalView& view, int first, Clip clip, std::string& out,
               RowStarts& starts) {
  bool blanked = false;
  for (int r = 0; r < first; ++r) {
    starts.bytes[static_cast<std::size_t>(r)] = out.size();
    starts.pen[static_cast<std::size_t>(r)] = view.pen;
  }
  for (int r = first; r < clip.rows; ++r) {
    const auto at = static_cast<std::size_t>(r);
    starts.bytes[at] = out.size();
    starts.pen[at] = view.pen;
    if (!view.inStep || wanted.RowChanged(r)) {
      std::memcpy(starts.shown[at].data(), view.cells.RowCells(r), sizeof(Row));
      starts.kept[at] = 1;
    }
    blanked = PaintRow(wanted, view, r, clip, out) || blanked;
  }
  return blanked;
}

// The frame's bytes in `out`, which holds nothing before them: the erases
// tried compare and copy it whole.
void PaintFrame(const ScreenGrid& wanted, Position cursor, TerminalView& view, Clip clip,
                std::string& out) {
  clip.rows = std::min({clip.rows, wanted.Rows(), view.cells.Rows()});
  clip.columns = std::clamp(clip.columns, 1, kScreenColumns);
  if (clip.rows <= 0) return;
  if (!view.pen.defaultColours) {
    out += seq::Plain(seq::kDefaultColours);
    view.pen.defaultColours = true;
  }
  std::optional<Position> first = FirstChange(wanted, view, clip);
  if (!first) {
    PlaceCursor(wanted, cursor, view, clip, out);
    view.inStep = true;
    return;
  }
  // The plain painting goes on the view itself; the rows it may change are
  // kept as they were.
  if (!view.scratch) view.scratch = std::make_unique<FrameScratch>();
  RowStarts& starts = view.scratch->starts;
  starts.Resize(clip.rows);
  const std::size_t colours = out.size();
  const bool blanked = PaintRows(wanted, view, first->row, clip, out, starts);
  PlaceCursor(wanted, cursor, view, clip, out);
  // An erase to the end of the screen saves only what blanking costs: it
  // is tried where something is blanked and the terminal's edges allow it.
  if (blanked && clip.rightEdge && clip.bottomEdge && out.size() - colours > 4) {
    TryErasesBelow(wanted, cursor, EraseStarts(wanted, *first, clip), clip, starts, view, out,
                   view.scratch->erases);
  }
  view.inStep = true;
}

}  // namespace
}  // namespace paint

std::string RenderChanges(const ScreenGrid& wanted, Position cursor, TerminalView& view,
                          Clip clip) {
  std::string out;
  paint::PaintFrame(wanted, cursor, view, clip, out);
  return out;
}

void AppendChanges(const ScreenGrid& wanted, Position cursor, TerminalView& view, Clip clip,
                   std::string& out) {
  if (!view.scratch) view.scratch = std::make_unique<FrameScratch>();
  std::string& frame = view.scratch->frame;  // keeps its room from frame to frame
  frame.clear();
  paint::PaintFrame(wanted, cursor, view, clip, frame);
  out += frame;
}

std::string ScrollTerminal(TerminalView& view, int lines, Clip clip, const ScreenGrid* wanted) {
  clip.rows = std::min(clip.rows, view.cells.Rows());
  if (!clip.rightEdge || !clip.bottomEdge || lines <= 0 || lines >= clip.rows) {
    view.inStep = false;  // the grid's rows have moved, the terminal's not
    return {};
  }
  if (wanted != nullptr) clip.rows = std::min(clip.rows, wanted->Rows());
  std::string out;
  if (!view.pen.defaultColours) {
    out = seq::Plain(seq::kDefaultColours);  // the new rows come in the current colours
    view.pen.defaultColours = true;
  }
  const int last = clip.rows - 1;
  for (int line = 0; line < lines; ++line) {
    const Position bottom{last, view.pen.placed ? view.pen.at.column : 0};
    AppendMotion(view.pen, bottom, out);
    out += seq::kLineFeed;
    view.cells.ScrollUp(1, kDefaultAttribute, clip.rows);
    view.pen.at = bottom;
    view.pen.placed = true;
    if (wanted == nullptr) continue;
    // The row that has come in, as it will stand once the rest have.
    paint::RowPainter incoming = paint::StartRow(*wanted, view, last, clip, out);
    incoming.ShowRow(last - (lines - 1 - line));
    incoming.Paint(clip.columns);
    paint::FinishRow(incoming, view);
  }
  return out;
}

void ForgetTerminal(TerminalView& view) {
  view.cells = ScreenGrid(view.cells.Rows(), kUnknownCell);
  view.pen = Pen{{}, false, false};
  view.inStep = false;
}
