// Dialogues typed at the pseudo-terminal: waiting until the program waits
// at a prompt, typing a run of answers, and the files of a folder before
// and after; the script that the review tests use.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "pty_session.h"

inline const std::string kMenuPrompt = "Please Enter Your Choice ===> ";
inline const std::string kArrow = "------> ";

// Waits until the program waits for input after `tail`. A repaint that
// was read only in part could pass for a prompt, so the screen must show
// the prompt twice in a row with the program asleep and nothing sent in
// between. With `sinceByte`, output beyond that byte must have come first
// (the same prompt may stand where the one just answered stood). `above`,
// when given, is on the cursor's row or one of the four above.
::testing::AssertionResult WaitForPrompt(PtySession& s, std::string_view tail,
                                         std::string_view above = {}, std::size_t sinceByte = 0);
::testing::AssertionResult WaitForMenu(PtySession& s, std::size_t sinceByte = 0);

// Keys typed at a prompt, and the prompt that is to follow.
struct Step {
  std::string keys;
  std::string tail;   // the next prompt's end, at the cursor
  std::string above;  // a text on its row or the rows just above, or empty
};
::testing::AssertionResult Type(PtySession& s, const std::vector<Step>& steps);

using Files = std::map<std::string, std::string>;
Files FilesIn(const ScratchFolder& folder);
// The files' names, sizes and bytes, for a failure's message.
std::string Listing(const Files& files);
PtyOptions InFolder(const ScratchFolder& folder);

// A script of a bulletin, a comment and two questions with their checks.
inline const std::string kTale =
    "%BULL ONE\r\n&a comment\r\n*Your name?\r\n$05 40 W red Y\r\n#Age?\r\n$\r\n";
// The same script as a review with ENTER writes it: the "$" lines composed.
inline const std::string kTaleReviewed =
    "%BULL ONE\r\n&a comment\r\n*Your name?\r\n$05;40;W;red;Y;~;~;~;~;~;~;N;NONE;\r\n"
    "#Age?\r\n$01;68;N;NONE;N;~;~;~;~;~;~;N;NONE;\r\n";
// ENTER for each prompt of its review: three items; the word check's
// lengths, type, keyword, branch and adjust flags and six access values;
// one item; the lengths and type of the plain check.
inline constexpr int kTalePrompts = 3 + 12 + 1 + 3;
// From the menu to the review's third prompt, with TALE.DAT in the folder:
// the script has been renamed to its backup and the new one is open.
std::vector<Step> IntoTheReview();
