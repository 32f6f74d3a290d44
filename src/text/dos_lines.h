// DOS text cut into lines, byte by byte, as the program's reader cuts it: a
// CR ends a line and one LF right behind it belongs to that end; a LF alone
// is an ordinary character; a Ctrl-Z ends the file. A line keeps its first
// `width` bytes. The splitter only sorts bytes: whoever reads the file
// feeds it, so that the text files and the check read alike.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "text/text_utils.h"

class DosLineSplitter {
 public:
  // What a byte is to the line being read.
  enum class Role {
    Text,       // part of the line (kept while the line is shorter than the width)
    Cr,         // ends the line; the next byte may still belong to its end
    LfAfterCr,  // the LF of a CR LF: taken, the line is whole
    NextLine,   // the line ended at a CR before it: not taken, it starts the next
    EndMark,    // Ctrl-Z: the file ends here, the byte is not taken
  };

  explicit DosLineSplitter(std::size_t width) : width_(width) {}

  // Starts the next line, its number one more than the last.
  void StartLine();
  // Inline: the readers call it for every byte.
  Role Take(unsigned char byte) {
    if (afterCr_) return TakeAfterCr(byte);
    if (byte == kEndOfFileMark) return Role::EndMark;
    if (byte == '\r') {
      afterCr_ = true;
      return Role::Cr;
    }
    if (byte == '\n') CountLoneLf();
    if (text_.size() < width_) text_.push_back(static_cast<char>(byte));
    ++length_;
    return Role::Text;
  }

  // A run of bytes of which none is a CR, a LF or a Ctrl-Z, taken at once
  // where the line has not come to its CR (all of them Text then).
  bool TakesTextRun() const { return !afterCr_; }
  void TakeTextRun(std::string_view run) {
    if (text_.size() < width_) text_.append(run.substr(0, width_ - text_.size()));
    length_ += run.size();
  }
  // Whether Take gives every byte of a run Text (what TakeTextRun takes).
  static bool IsPlainText(unsigned char byte) {
    return byte != '\r' && byte != '\n' && byte != kEndOfFileMark;
  }

  const std::string& Text() const { return text_; }
  // The line's text handed over, where the splitter is done with it.
  std::string ReleaseText() { return std::move(text_); }
  std::size_t Length() const { return length_; }  // all its bytes, line end not counted
  // The number of the line being read, from 1.
  std::size_t Number() const { return number_; }
  // The line on which an editor, which ends a line at every LF, shows the
  // next byte.
  std::size_t EditorLine() const { return editorLine_; }

  std::size_t LoneLfCount() const { return loneLfs_; }
  std::size_t FirstLoneLfEditorLine() const { return firstLoneLfEditorLine_; }
  std::size_t FirstLoneLfLine() const { return firstLoneLfLine_; }

 private:
  Role TakeAfterCr(unsigned char byte);
  void CountLoneLf();

  std::size_t width_;
  std::string text_;
  std::size_t length_ = 0;
  std::size_t number_ = 0;
  std::size_t editorLine_ = 1;
  bool afterCr_ = false;
  std::size_t loneLfs_ = 0;
  std::size_t firstLoneLfEditorLine_ = 0;
  std::size_t firstLoneLfLine_ = 0;
};
