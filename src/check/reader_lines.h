// A file read line by line as the program's reader reads it, in pieces of
// a fixed size, with what only the bytes show: a LF without a CR before it
// (an ordinary character for the reader), a Ctrl-Z before the physical end,
// and the line on which an editor, which ends a line at every LF, shows
// each line. The file is opened for reading only, never locked, and where
// the system allows without touching its access time.
#pragma once

#include <cstddef>
#include <string>

struct ReaderLine {
  std::size_t number = 0;      // the reader's count, from 1
  std::size_t editorLine = 0;  // the editor's line of its first byte
  std::string text;            // its first 255 bytes, as the reader keeps them
  std::size_t length = 0;      // all its bytes
};

class ReaderLines {
 public:
  ReaderLines() = default;
  ~ReaderLines();
  ReaderLines(const ReaderLines&) = delete;
  ReaderLines& operator=(const ReaderLines&) = delete;

  // False, with the reason, when the path is not a file that can be read.
  bool Open(const std::string& path, std::string& why);
  // The next line; false at the physical end or at a Ctrl-Z.
  bool Next(ReaderLine& line);

  std::size_t LoneLfCount() const { return loneLfs_; }
  std::size_t FirstLoneLfEditorLine() const { return firstLoneLfEditorLine_; }
  std::size_t FirstLoneLfReaderLine() const { return firstLoneLfReaderLine_; }
  bool EndedAtCtrlZ() const { return ctrlZ_; }
  std::size_t CtrlZEditorLine() const { return ctrlZEditorLine_; }
  std::size_t BytesAfterCtrlZ() const { return bytesAfterCtrlZ_; }

 private:
  int Get();  // the next byte, -1 at the physical end
  int Peek();
  bool Fill();

  int fd_ = -1;
  std::size_t size_ = 0;
  std::size_t consumed_ = 0;
  char buffer_[65536] = {};
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool ended_ = false;
  std::size_t lines_ = 0;
  std::size_t editorLine_ = 1;
  std::size_t loneLfs_ = 0;
  std::size_t firstLoneLfEditorLine_ = 0;
  std::size_t firstLoneLfReaderLine_ = 0;
  bool ctrlZ_ = false;
  std::size_t ctrlZEditorLine_ = 0;
  std::size_t bytesAfterCtrlZ_ = 0;
};

// The file's first byte, -1 for an empty file or one that cannot be read.
int FirstByteOf(const std::string& path);
