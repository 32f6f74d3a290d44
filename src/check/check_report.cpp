/*
 * Turns batches of findings into output lines and a final status. File and More send each batch
 * through one loop that sorts, counts and prints it, while Finish reads the kept counts and flags
 * and so belongs after the last batch. Quiet hides lines but never changes the status.
 */
#include "check/check_report.h"

#include <algorithm>

bool CheckReport::Counts(Level level) const {
  return level == Level::Error || (options_.strict && level == Level::Warning);
}

void CheckReport::More(const std::string& shownName, std::vector<Finding> findings) {
  std::stable_sort(findings.begin(), findings.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
  for (const Finding& finding : findings) {
    const Level level = RowOf(finding.rule).level;
    ++counts_[static_cast<std::size_t>(level)];
    if (finding.rule == Rule::CannotRead || finding.rule == Rule::ReadFailed ||
        finding.rule == Rule::CannotFollow) {
      unread_ = true;
    }
    if (options_.quiet && !Counts(level)) continue;
    out_(CompilerLine(shownName, finding, options_.charset) + "\n");
  }
}

void CheckReport::File(const std::string& shownName, std::vector<Finding> findings) {
  ++files_;
  More(shownName, std::move(findings));
}

void CheckReport::NothingToCheck() {
  nothing_ = true;
  More(".", {{Rule::NothingToCheck, 0, 0, {}}});
}

int CheckReport::Finish() {
  if (!options_.quiet) {
    out_("checked " + Counted(files_, "file") + (nothing_ ? ", nothing to check here" : "") + ": " +
         Counted(counts_[0], "error") + ", " + Counted(counts_[1], "warning") + ", " +
         Counted(counts_[2], "note") + "\n");
  }
  if (unread_) return 2;
  const bool failed = counts_[0] > 0 || (options_.strict && counts_[1] > 0);
  return failed ? 1 : 0;
}
