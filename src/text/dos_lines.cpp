#include "text/dos_lines.h"

#include "text/text_utils.h"

void DosLineSplitter::StartLine() {
  text_.clear();
  length_ = 0;
  afterCr_ = false;
  ++number_;
}

DosLineSplitter::Role DosLineSplitter::Take(unsigned char byte) {
  if (afterCr_) {
    afterCr_ = false;
    if (byte != '\n') return Role::NextLine;
    ++editorLine_;
    return Role::LfAfterCr;
  }
  if (byte == kEndOfFileMark) return Role::EndMark;
  if (byte == '\r') {
    afterCr_ = true;
    return Role::Cr;
  }
  if (byte == '\n') {
    if (loneLfs_++ == 0) {
      firstLoneLfEditorLine_ = editorLine_;
      firstLoneLfLine_ = number_;
    }
    ++editorLine_;
  }
  if (text_.size() < width_) text_.push_back(static_cast<char>(byte));
  ++length_;
  return Role::Text;
}
