/*
 * Sorts the bytes around line ends: a byte refused as NextLine must be fed again after StartLine.
 */
#include "text/dos_lines.h"

void DosLineSplitter::StartLine() {
  text_.clear();
  length_ = 0;
  afterCr_ = false;
  ++number_;
}

DosLineSplitter::Role DosLineSplitter::TakeAfterCr(unsigned char byte) {
  afterCr_ = false;
  if (byte != '\n') return Role::NextLine;
  ++editorLine_;
  return Role::LfAfterCr;
}

void DosLineSplitter::CountLoneLf() {
  // Noted before the editor line advances, so it names the line this LF ends.
  if (loneLfs_++ == 0) {
    firstLoneLfEditorLine_ = editorLine_;
    firstLoneLfLine_ = number_;
  }
  ++editorLine_;
}
