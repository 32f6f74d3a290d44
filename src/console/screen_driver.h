// The screen driver: every console write is drawn here, character by
// character, on the text screen; and the few screen and keyboard operations
// that the dialogues use. Columns and rows are counted from 1.
#pragma once

#include <cstdint>
#include <string_view>

#include "state/program_state.h"

void InitScreenDriver(Context& ctx);
// Draws the characters of one write statement and ends the statement.
void ScreenWrite(Context& ctx, std::string_view text);
void ClearScreen(Context& ctx);
void ScrollUpOneLine(Context& ctx);
void SetCursor(Context& ctx, std::uint8_t column, std::uint8_t row);
std::uint8_t GetCursorRow(Context& ctx);
bool KeyPressed(Context& ctx);
char ReadKey(Context& ctx);
