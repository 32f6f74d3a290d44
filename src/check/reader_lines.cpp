#include "check/reader_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "script/script_format.h"
#include "text/text_utils.h"

namespace {

constexpr int kEnd = -1;

// Read only, never blocking on a pipe or a device, and where the owner
// allows it without changing the access time.
int OpenForLooking(const std::string& path) {
  const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int fd = -1;
  do {
    fd = open(path.c_str(), flags | O_NOATIME);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 && errno == EPERM) {
    do {
      fd = open(path.c_str(), flags);
    } while (fd < 0 && errno == EINTR);
  }
  return fd;
}

std::string WhyNot(int err) {
  if (err == ENOENT) return "not found";
  return std::strerror(err);
}

}  // namespace

ReaderLines::~ReaderLines() {
  if (fd_ >= 0) close(fd_);
}

bool ReaderLines::Open(const std::string& path, std::string& why) {
  fd_ = OpenForLooking(path);
  if (fd_ < 0) {
    why = WhyNot(errno);
    return false;
  }
  struct stat st {};
  if (fstat(fd_, &st) != 0) {
    why = WhyNot(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    why = S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
    return false;
  }
  size_ = static_cast<std::size_t>(st.st_size);
  return true;
}

bool ReaderLines::Fill() {
  ssize_t n = -1;
  do {
    n = read(fd_, buffer_, sizeof buffer_);
  } while (n < 0 && errno == EINTR);
  pos_ = 0;
  len_ = n > 0 ? static_cast<std::size_t>(n) : 0;
  return len_ > 0;
}

int ReaderLines::Peek() {
  if (pos_ == len_ && !Fill()) return kEnd;
  return static_cast<unsigned char>(buffer_[pos_]);
}

int ReaderLines::Get() {
  const int b = Peek();
  if (b != kEnd) {
    ++pos_;
    ++consumed_;
  }
  return b;
}

bool ReaderLines::Next(ReaderLine& line) {
  if (ended_ || fd_ < 0) return false;
  line.number = lines_ + 1;
  line.editorLine = editorLine_;
  line.text.clear();
  line.length = 0;
  bool any = false;
  for (;;) {
    const int b = Get();
    if (b == kEnd || b == kEndOfFileMark) {
      ended_ = true;
      if (b == kEndOfFileMark) {
        ctrlZ_ = true;
        ctrlZEditorLine_ = editorLine_;
        bytesAfterCtrlZ_ = size_ > consumed_ ? size_ - consumed_ : 0;
      }
      break;
    }
    any = true;
    if (b == '\r') {
      if (Peek() == '\n') {
        Get();
        ++editorLine_;
      }
      break;
    }
    if (b == '\n') {
      if (loneLfs_++ == 0) {
        firstLoneLfEditorLine_ = editorLine_;
        firstLoneLfReaderLine_ = line.number;
      }
      ++editorLine_;
    }
    if (line.text.size() < kScriptLineWidth) line.text.push_back(static_cast<char>(b));
    ++line.length;
  }
  if (any) ++lines_;
  return any;
}

int FirstByteOf(const std::string& path) {
  const int fd = OpenForLooking(path);
  if (fd < 0) return kEnd;
  unsigned char b = 0;
  ssize_t n = -1;
  do {
    n = read(fd, &b, 1);
  } while (n < 0 && errno == EINTR);
  close(fd);
  return n == 1 ? b : kEnd;
}
