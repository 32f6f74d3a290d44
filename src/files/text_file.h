// DOS text files as the run time handles them. Opening, creating and
// closing give a result code and never stop the program; reading and
// writing a line are halting: a failure ends the program with the run
// time's message (100 read, 101 write, 103 not open).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/rewrite.h"
#include "state/program_state.h"

DosCode OpenTextForReading(Context& ctx, TextFile& file, std::string_view name);
DosCode CreateTextForWriting(Context& ctx, TextFile& file, std::string_view name);
// The new version of the rewrite's file, written beside it under a hidden
// name until CommitText puts it in place.
DosCode CreateTextReplacement(Context& ctx, TextFile& file, Rewrite& rewrite);
// Writes the lines still gathered (a failure halts as WriteTextLine does),
// flushes the new version, gives it the file's name in one step and closes
// it; on a failure the file keeps its previous version, and `kept` names
// where the new version was kept (empty: nowhere).
DosCode CommitText(Context& ctx, TextFile& file, Rewrite& rewrite, CommitKept& kept);
// Closes a file whose bytes no longer count (it is opened again, or its
// rewrite is put back, or the run is ending); its gathered lines are still
// written, and what the write and the close report changes nothing.
void AbandonText(Context& ctx, TextFile& file);
// However the scope ends, the file's gathered lines are written and it is
// closed, as AbandonText does: for a file written under its own name while
// a claim on it is held, so that its lines reach it before the claim goes.
class LinesWrittenAtEnd {
 public:
  LinesWrittenAtEnd(Context& ctx, TextFile& file) : ctx_(ctx), file_(file) {}
  ~LinesWrittenAtEnd() { AbandonText(ctx_, file_); }
  LinesWrittenAtEnd(const LinesWrittenAtEnd&) = delete;
  LinesWrittenAtEnd& operator=(const LinesWrittenAtEnd&) = delete;

 private:
  Context& ctx_;
  TextFile& file_;
};
// Closing a file that is not open gives 103. The lines still gathered are
// written first: a failure closes the file and halts as WriteTextLine does.
DosCode CloseText(Context& ctx, TextFile& file);
// What a LF that no CR stands before is to a line: an ordinary character
// in the files the door reads, a line end in a questionnaire (which the
// door never reads, and which a Linux editor writes with LF ends).
enum class LoneLf { Text, EndsLine };
// A CR ends a line (one LF right behind it is skipped); a LF alone is an
// ordinary character, or ends the line as well; Ctrl-Z or the physical end
// ends the file, and every read there gives an empty line. At most `width`
// bytes are kept.
std::string ReadTextLine(Context& ctx, TextFile& file, std::size_t width, LoneLf lf = LoneLf::Text);
// True at the physical end or at a Ctrl-Z.
bool TextAtEnd(Context& ctx, TextFile& file);
// Adds the text and CR LF to the file's gathered lines, which go to the
// system in one write at the close or the commit (in runs when the file is
// large). A line reaches the file whole or not at all: a write that fails
// leaves the whole lines that got through and halts with 101.
void WriteTextLine(Context& ctx, TextFile& file, std::string_view text);
