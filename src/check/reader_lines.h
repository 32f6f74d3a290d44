// A file read line by line as the program's reader reads it, through the
// read-only file services, with what only the bytes show: a LF without a
// CR before it (an ordinary character for the reader), a Ctrl-Z before the
// physical end, the line on which an editor, which ends a line at every
// LF, shows each line, and a read that failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file_reading.h"
#include "text/dos_lines.h"

// The most a file may hold to be read: a million lines of the reader's
// full 255 characters with their CR LF (the editors write at most 80) is
// 257,000,000 bytes. A larger file is refused unread, and a read that
// passes this stops there, so a huge or sparse file costs no more than it.
inline constexpr std::uint64_t kLargestReadFile = std::uint64_t{256} << 20;

struct ReaderLine {
  std::size_t number = 0;      // the reader's count, from 1
  std::size_t editorLine = 0;  // the editor's line of its first byte
  std::string text;            // its first 255 bytes, as the reader keeps them
  std::size_t length = 0;      // all its bytes
};

class ReaderLines {
 public:
  explicit ReaderLines(FileReading& files);
  ~ReaderLines();
  ReaderLines(const ReaderLines&) = delete;
  ReaderLines& operator=(const ReaderLines&) = delete;

  // A failure, with the reason, when the file cannot be read as it was
  // found, or is larger than kLargestReadFile.
  ReadingResult Open(const FoundFile& file);
  // The next line; false at the physical end, at a Ctrl-Z, or when a read
  // failed (ReadError then says why).
  bool Next(ReaderLine& line);

  std::size_t LoneLfCount() const { return split_.LoneLfCount(); }
  std::size_t FirstLoneLfEditorLine() const { return split_.FirstLoneLfEditorLine(); }
  std::size_t FirstLoneLfReaderLine() const { return split_.FirstLoneLfLine(); }
  bool EndedAtCtrlZ() const { return ctrlZ_; }
  std::size_t CtrlZEditorLine() const { return ctrlZEditorLine_; }
  std::size_t BytesAfterCtrlZ() const { return bytesAfterCtrlZ_; }
  // Empty unless a read failed; the editor's line where it failed.
  const std::string& ReadError() const { return readError_; }
  std::size_t ReadErrorEditorLine() const { return split_.EditorLine(); }

 private:
  int Peek();  // the next byte, -1 at the physical end or after a failed read
  bool Fill();
  bool TakePlainRun();
  std::size_t CountRest();

  FileReading& files_;
  int handle_ = -1;
  DosLineSplitter split_;
  char buffer_[65536] = {};
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  std::uint64_t readBytes_ = 0;
  bool ended_ = false;
  bool ctrlZ_ = false;
  std::size_t ctrlZEditorLine_ = 0;
  std::size_t bytesAfterCtrlZ_ = 0;
  std::string readError_;
};

// The file's first byte, -1 for an empty file or one that cannot be read.
int FirstByteOf(FileReading& files, const FoundFile& file);
