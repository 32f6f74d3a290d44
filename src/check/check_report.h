// Where the findings of --check go as soon as a file is checked: one line
// each in the form compilers use, a file's findings in the order of its
// lines; the counts for the summary and the status are all that is kept.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "check/findings.h"
#include "check/named_file.h"

class CheckReport {
 public:
  CheckReport(const CheckOptions& options, const LineSink& out) : options_(options), out_(out) {}

  // The findings of one file that was checked (or could not be).
  void File(const std::string& shownName, std::vector<Finding> findings);
  // Findings about a file that come after its own, or about no file that
  // is checked: no file is counted.
  void More(const std::string& shownName, std::vector<Finding> findings);
  // Nothing at all was there to check.
  void NothingToCheck();
  // The summary (not when quiet); the status: 0, 1 when an error was found
  // (or a warning, when strict), 2 when a file could not be read or a name
  // could not be followed.
  int Finish();

 private:
  bool Counts(Level level) const;

  const CheckOptions& options_;
  const LineSink& out_;
  std::size_t files_ = 0;
  std::size_t counts_[3] = {0, 0, 0};
  bool unread_ = false;
  bool nothing_ = false;
};
