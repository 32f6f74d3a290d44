// The screen driver: every console write is drawn here on the text screen,
// its control characters obeyed and its glyphs drawn a run at a time; and
// the few screen and keyboard operations that the dialogues use. Cells are Positions; the
// dialogues' own numbers (columns and rows counted from 1) become one in DialogueCell alone.
#pragma once

#include <cstdint>
#include <string_view>

#include "state/program_state.h"

void InitScreenDriver(Context& ctx);
// Draws the characters of one write statement and ends the statement.
void ScreenWrite(Context& ctx, std::string_view text);
void ClearScreen(Context& ctx);
void ScrollUpOneLine(Context& ctx);
// The cell that the dialogues name by its column and row, each counted
// from 1, column first.
constexpr Position DialogueCell(int column, int row) { return {row - 1, column - 1}; }
// The cell of `row`'s row in the column that the dialogues count from 1.
constexpr Position InDialogueColumn(Position row, int column) {
  return {row.row, DialogueCell(column, 1).column};
}
// Puts the cursor on the cell; no range check.
void SetCursor(Context& ctx, Position at);
// The row the cursor is on, as the first cell of that row.
Position GetCursorRow(Context& ctx);
bool KeyPressed(Context& ctx);
char ReadKey(Context& ctx);
