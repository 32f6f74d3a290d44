/*
 * Drives a session as a person would, by sending keys and then waiting until the program sits at
 * the expected prompt. That judgement joins the emulator's screen, the amount of output received
 * and the process state, and it needs two looks that agree. Type chains such waits and stops at
 * the first step whose prompt does not come, naming it by number. The remaining helpers run the
 * program in a scratch folder and capture the folder's files for comparison.
 */
#include "pty_dialogue.h"

#include <algorithm>
#include <filesystem>

namespace {

// The screen says that the program waits right after `tail`: the cells
// left of the cursor hold it, nothing stands right of or below the cursor,
// and `above` (when given) is on its row or one of the four above.
bool ShowsPrompt(const PtySession& s, std::string_view tail, std::string_view above) {
  const int row = s.CursorRow();
  // With the eight characters of kArrow and the cursor in column 9, the tail starts in column 1. A
  // cursor further left leaves no room for it.
  const int first = s.CursorColumn() - static_cast<int>(tail.size());
  if (first < 1) return false;
  for (std::size_t i = 0; i < tail.size(); ++i) {
    if (s.CellChar(row, first + static_cast<int>(i)) != static_cast<unsigned char>(tail[i])) {
      return false;
    }
  }
  for (int c = s.CursorColumn(); c <= 80; ++c) {
    if (s.CellChar(row, c) != U' ') return false;
  }
  for (int r = row + 1; r <= s.ScreenRows(); ++r) {
    if (!s.Row(r).empty()) return false;
  }
  if (above.empty()) return true;
  for (int r = std::max(1, row - 4); r <= row; ++r) {
    if (s.Row(r).find(above) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

::testing::AssertionResult WaitForPrompt(PtySession& s, std::string_view tail,
                                         std::string_view above, std::size_t sinceByte) {
  // The size of the output at the last look that matched, or npos when the last look did not
  // match. A second match at the same size means that nothing arrived in between.
  std::size_t matchedAt = std::string::npos;
  bool ok = s.WaitUntil([&] {
    // The process state comes last, so /proc is read only once the screen fits.
    bool now = s.Output().size() > sinceByte && ShowsPrompt(s, tail, above) &&
               ProcessState(s.Pid()) == 'S';
    if (!now) {
      matchedAt = std::string::npos;
      return false;
    }
    if (matchedAt == s.Output().size()) return true;
    matchedAt = s.Output().size();
    return false;
  });
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "no prompt \"" << tail << "\" below \"" << above << "\"; the screen shows:\n"
         << s.ScreenText() << "cursor " << s.CursorRow() << "," << s.CursorColumn();
}

::testing::AssertionResult WaitForMenu(PtySession& s, std::size_t sinceByte) {
  return WaitForPrompt(s, kMenuPrompt, "", sinceByte);
}

::testing::AssertionResult Type(PtySession& s, const std::vector<Step>& steps) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // Successive steps often expect the same tail, so the mark keeps the prompt being answered
    // from passing for the next one.
    const std::size_t mark = s.Output().size();
    s.Send(steps[i].keys);
    ::testing::AssertionResult r = WaitForPrompt(s, steps[i].tail, steps[i].above, mark);
    if (!r) return r << "\n(after step " << i + 1 << ")";
  }
  return ::testing::AssertionSuccess();
}

// The map orders the files by name, so two captures compare equal whatever order the directory is
// listed in.
Files FilesIn(const ScratchFolder& folder) {
  Files files;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    std::string name = entry.path().filename().string();
    files[name] = folder.Read(name);
  }
  return files;
}

std::string Listing(const Files& files) {
  std::string text;
  for (const auto& [name, bytes] : files) {
    text += name + " (" + std::to_string(bytes.size()) + " bytes): ";
    for (char c : bytes) {
      unsigned char u = static_cast<unsigned char>(c);
      text += u >= 0x20 && u < 0x7F ? std::string(1, c) : "\\x" + std::to_string(u);
    }
    text += "\n";
  }
  return text;
}

PtyOptions InFolder(const ScratchFolder& folder) {
  PtyOptions options;
  options.workingDirectory = folder.Path();
  return options;
}

std::vector<Step> IntoTheReview() {
  return {{"c", kArrow, "Name of script configuration to view/change?"},
          {"tale\r", kArrow, "Change this BULLETIN"},
          {"\r", kArrow, "Change this bulletin COMMENT"},
          {"\r", kArrow, "Change this bulletin QUESTION"}};
}
