// The mechanics every dialogue shares: showing a text, writing a prompt and
// reading one typed line, the bell, and the halting I/O test that ends the
// program when a console or file statement fails.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "state/program_state.h"

// Writes the text without a line end (one write statement).
void Write(Context& ctx, std::string_view text);
// Writes the text and ends the line with CR LF.
void ShowLine(Context& ctx, std::string_view text = {});
// Writes the prompt, then reads one line into Answer (at most 79 bytes).
void AskAnswer(Context& ctx, std::string_view prompt);
// The same into ReplyText (at most 255 bytes).
void AskReply(Context& ctx, std::string_view prompt);
// Reads one line of standard input, keeping at most `width` bytes.
std::string ReadInputLine(Context& ctx, std::size_t width);
// The bell goes to standard output, with the halting test.
void WriteBell(Context& ctx);
// Ends the program with the run time's message and the code as status.
[[noreturn]] void HaltWithRuntimeError(DosCode code, std::string_view place);
// Ends the program because standard input has ended and the dialogue would
// otherwise ask again forever.
[[noreturn]] void HaltInputEnded(std::string_view where);
