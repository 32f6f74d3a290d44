// A unified diff of two texts taken as lines, as `diff -u` prints one:
// "---" and "+++" with the two names, then each hunk with three lines of
// context. Lines are compared whole; each line of the texts ends in "\n".
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The lines of a text, each without its "\n".
std::vector<std::string> SplitLines(std::string_view text);
// Empty when the two are equal.
std::string UnifiedDiff(const std::vector<std::string>& before,
                        const std::vector<std::string>& after, std::string_view beforeName,
                        std::string_view afterName);
