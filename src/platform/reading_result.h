// The result of reading a file for the read-only modes, and of each step
// that reads one whole (opening it, a read, the check or the show of a
// configuration or a script): it worked, or why the file could not be read,
// in the words the report shows. It is never dropped (the compiler refuses
// a result left unused).
#pragma once

#include <string>
#include <utility>

class [[nodiscard]] ReadingResult {
 public:
  // It worked.
  ReadingResult() = default;
  // The file could not be read, for the reason given (which may be empty
  // when the service gave none).
  static ReadingResult Failed(std::string why) {
    ReadingResult result;
    result.failed_ = true;
    result.why_ = std::move(why);
    return result;
  }

  bool Ok() const { return !failed_; }
  // Empty when it worked.
  const std::string& Why() const { return why_; }

 private:
  bool failed_ = false;
  std::string why_;
};
