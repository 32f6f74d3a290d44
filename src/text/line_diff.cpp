#include "text/line_diff.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr std::size_t kContext = 3;
// A middle part larger than this (lines before times lines after) is
// given as one change, not searched for its common lines.
constexpr std::size_t kLargestSearch = std::size_t{1} << 22;

enum class Op : char { Same = ' ', Gone = '-', Come = '+' };

struct Step {
  Op op;
  std::size_t before;  // the line's index in `before` (Same, Gone)
  std::size_t after;   // the line's index in `after` (Same, Come)
};

using Lines = std::vector<std::string>;

// The steps that turn the middle parts [b0, b1) and [a0, a1) into each
// other by their longest common run of lines.
void MiddleSteps(const Lines& b, const Lines& a, std::size_t b0, std::size_t b1, std::size_t a0,
                 std::size_t a1, std::vector<Step>& steps) {
  const std::size_t n = b1 - b0;
  const std::size_t m = a1 - a0;
  if (n * m > kLargestSearch) {
    for (std::size_t i = b0; i < b1; ++i) steps.push_back({Op::Gone, i, a0});
    for (std::size_t j = a0; j < a1; ++j) steps.push_back({Op::Come, b1, j});
    return;
  }
  // common[i][j]: the longest common run of b[b0+i..] and a[a0+j..].
  std::vector<std::size_t> common((n + 1) * (m + 1), 0);
  auto at = [m](std::size_t i, std::size_t j) { return i * (m + 1) + j; };
  for (std::size_t i = n; i-- > 0;) {
    for (std::size_t j = m; j-- > 0;) {
      common[at(i, j)] = b[b0 + i] == a[a0 + j]
                             ? common[at(i + 1, j + 1)] + 1
                             : std::max(common[at(i + 1, j)], common[at(i, j + 1)]);
    }
  }
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && b[b0 + i] == a[a0 + j]) {
      steps.push_back({Op::Same, b0 + i++, a0 + j++});
    } else if (i < n && (j == m || common[at(i + 1, j)] >= common[at(i, j + 1)])) {
      steps.push_back({Op::Gone, b0 + i++, a0 + j});
    } else {
      steps.push_back({Op::Come, b0 + i, a0 + j++});
    }
  }
}

std::vector<Step> Steps(const Lines& b, const Lines& a) {
  std::size_t head = 0;
  while (head < b.size() && head < a.size() && b[head] == a[head]) ++head;
  std::size_t tail = 0;
  while (tail < b.size() - head && tail < a.size() - head &&
         b[b.size() - 1 - tail] == a[a.size() - 1 - tail]) {
    ++tail;
  }
  std::vector<Step> steps;
  for (std::size_t i = 0; i < head; ++i) steps.push_back({Op::Same, i, i});
  MiddleSteps(b, a, head, b.size() - tail, head, a.size() - tail, steps);
  for (std::size_t k = tail; k > 0; --k) {
    steps.push_back({Op::Same, b.size() - k, a.size() - k});
  }
  return steps;
}

// "-3,2": where a hunk's lines start (1-based; the line before an empty
// range) and how many there are.
std::string Range(char sign, std::size_t start, std::size_t count) {
  const std::size_t shown = count == 0 ? start : start + 1;
  return std::string(1, sign) + std::to_string(shown) + "," + std::to_string(count);
}

// One hunk: the steps [first, last).
std::string Hunk(const std::vector<Step>& steps, std::size_t first, std::size_t last,
                 const Lines& b, const Lines& a) {
  std::size_t beforeCount = 0;
  std::size_t afterCount = 0;
  std::string body;
  for (std::size_t k = first; k < last; ++k) {
    const Step& s = steps[k];
    beforeCount += s.op != Op::Come ? 1 : 0;
    afterCount += s.op != Op::Gone ? 1 : 0;
    body += static_cast<char>(s.op);
    body += s.op == Op::Come ? a[s.after] : b[s.before];
    body += '\n';
  }
  return "@@ " + Range('-', steps[first].before, beforeCount) + " " +
         Range('+', steps[first].after, afterCount) + " @@\n" + body;
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

std::string UnifiedDiff(const Lines& before, const Lines& after, std::string_view beforeName,
                        std::string_view afterName) {
  const std::vector<Step> steps = Steps(before, after);
  std::string out;
  std::size_t k = 0;
  while (k < steps.size()) {
    while (k < steps.size() && steps[k].op == Op::Same) ++k;
    if (k == steps.size()) break;
    const std::size_t first = k > kContext ? k - kContext : 0;
    // The hunk goes on while the next change is within twice the context.
    std::size_t last = k;
    std::size_t same = 0;
    for (; last < steps.size() && same <= 2 * kContext; ++last) {
      same = steps[last].op == Op::Same ? same + 1 : 0;
    }
    last -= same > kContext ? same - kContext : 0;
    out += Hunk(steps, first, last, before, after);
    k = last;
  }
  if (out.empty()) return out;
  return "--- " + std::string(beforeName) + "\n+++ " + std::string(afterName) + "\n" + out;
}
