// What I, C and S write from valid answers is never an error for the
// check: the dialogues of the commands' own tests, run through the menu on
// the virtual console, then every file of the folder checked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check_test_support.h"
#include "script/script_command_support.h"
#include "support/test_support.h"

namespace {

constexpr const char* kCheck = kDefaultCheck;

// One run of the program: the files laid down first, the menu keys, the lines typed at the
// prompts, and the files that must exist afterwards. The answers of several commands stand in one
// list, so for the keys "ic" those of C follow those of I.
struct Dialogue {
  const char* name;
  std::vector<std::pair<std::string, std::string>> filesBefore;
  const char* keys;
  std::vector<std::string> answers;
  std::vector<std::string> written;  // files the dialogue must have written
  bool warningsToo;                  // nothing but notes either
};

// Eleven answers of S, then the six of the access dialogue.
std::vector<std::string> ConfigAnswers(std::vector<std::string> eleven,
                                       std::vector<std::string> access = {"", "", "", "", "", ""}) {
  // The file name and the y to creating it come first, which makes 2 + 11 + 6 = 19 lines. The y
  // fits only while filesBefore holds no BRINDLEX.CNF: otherwise the question is not asked, and
  // each answer slides to the prompt after its own.
  std::vector<std::string> all = {"brindlex", "y"};
  all.insert(all.end(), eleven.begin(), eleven.end());
  all.insert(all.end(), access.begin(), access.end());
  return all;
}

std::vector<std::string> OneChanged(std::size_t prompt, const std::string& answer) {
  // ENTER at all eleven prompts, then one of them replaced. Prompts count from 1, so prompt 10,
  // the script name, is index 9; a prompt of 0 or 12 would write outside the vector.
  std::vector<std::string> eleven(11, "");
  eleven[prompt - 1] = answer;
  return eleven;
}

// One question followed by the default check, for the rows where the content of a script does not
// matter.
const std::string kScript = Lines({"#Name?", kCheck});

std::vector<Dialogue> Dialogues() {
  std::vector<Dialogue> rows = {
      {"I: the worked example",
       {},
       "i",
       {"news", "", "welcome", "", "", "N", "Hello", "Your age?", "", "", "", "N"},
       {"NEWS.DAT"},
       false},
      {"I: bulletins and questions in their three states",
       {},
       "i",
       {"news", "", "b1", "", "",   "", "", "", "b3",  "note", "Why?", "",
        "",     "", "n",  "", "Q1", "", "", "", "yes", "C2",   "",     "N"},
       {"NEWS.DAT"},
       false},
      {"I: a word check that branches and adjusts, a comparison, a phone and a blank check",
       {{"NEWS.DAT", Lines({"%NEWS"})}},
       "i",
       {"quiz",      "",                          // no questionnaire
        "welcome",   "",           "Your town?",  // a bulletin with a question
        "3",         "20",         "w",
        "red",       "y",          "news",  // word check, branch
        "y",         "20",         "60",
        "500",       "X   X    X", "30",
        "5",  // adjust every value
        "N",  // no more bulletins
        "",          "Your age?",  "2",
        "3",         "c",          "18",
        "n",         "y",          "25",
        "",          "",           "",
        "",          "",           "yes",
        "About you", "Phone?",     "7",
        "15",        "d",  // a phone number check
        "",          "",           "Anything else?",
        "0",         "",           "b",  // a blank answer check
        "N"},
       {"QUIZ.DAT"},
       false},
      {"I: questions converted from a questionnaire",
       {{"Q.TXT", Lines({";Welcome", "Name?", "Age?"})}},
       "i",
       {"conv", "y", "q.txt", "", "N", "", "", "", "", "", "", "", "", "", "", "", "", "", "N"},
       {"CONV.DAT"},
       false},
      {"I then C: a new script reviewed with ENTER",
       {{"NEWS.DAT", Lines({"%NEWS"})}},
       "ic",
       {"quiz", "", "welcome", "", "Your town?", "3", "20", "w", "red", "y", "news", "y", "20",
        "60", "", "X", "", "", "N", "", "", "N",
        // the review: bulletin, question and its check (lengths, type,
        // keyword, branch, file, adjust, six values)
        "quiz", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""},
       {"QUIZ.DAT", "QUIZ.BAK"},
       false},
      {"C: ENTER at every prompt of a script of every line kind",
       {{"BASIC.DAT",
         Lines({"%bull1", "&a comment", "*Your town?", "$03,20,W,RED", "@;Welcome",
                "#What is your name?", "$", "#" + std::string(100, 'x'), "$05;10;B;"})}},
       "c",
       {"basic", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""},
       {"BASIC.DAT"},
       false},
      {"C: changed and deleted items",
       {{"BASIC.DAT", Lines({"%B1", "#Q1", "$", "#Q2", "$05;10;N;", "@C", "&gone"})}},
       "c",
       {"basic", "", "new question", "7", "", "", "   ", "", "", "", "", " x"},
       {"BASIC.DAT"},
       false},
      {"S: a new configuration from the defaults",
       {{"BASIC.DAT", kScript}, {"WELCOME", "hi"}, {"CLOSE", "bye"}},
       "s",
       ConfigAnswers(std::vector<std::string>(11, "")),
       {"BRINDLEX.CNF"},
       false},
      {"S: every value changed",
       {{"INTRO.DAT", kScript}},
       "s",
       ConfigAnswers({"bios", "Night Owl", "no", "nope", " n", "Shall we go on?", "c:\\pcb\\hi",
                      "bye", "d:\\door.log", "intro", "05"},
                     {"20", "60", "500", "X X", "7", "365"}),
       {"BRINDLEX.CNF"},
       true},
      {"S: starting values left blank or empty",
       {{"BASIC.DAT", kScript}},
       "s",
       ConfigAnswers(std::vector<std::string>(11, ""), {" ", " ", " ", " ", "", ""}),
       {"BRINDLEX.CNF"},
       true},
      {"S: two blanks as starting values",
       {{"BASIC.DAT", kScript}},
       "s",
       ConfigAnswers(std::vector<std::string>(11, ""), {"  ", "  ", "  ", "", "", ""}),
       {"BRINDLEX.CNF"},
       true},
  };
  // Each answer that the S dialogue takes, one prompt at a time.
  const std::vector<std::pair<std::size_t, std::string>> answers = {
      {1, "bios"},
      {1, "HANDSHAKE"},
      {1, "FOSSIL"},
      {2, "Night Owl"},
      {2, std::string(46, 'a')},
      {3, "no"},
      {3, "nope"},
      {4, "No"},
      {5, " n"},
      {6, "Shall we go on?"},
      {7, "c:\\pcb\\hi"},
      {8, "bye"},
      {9, "d:\\door.log"},
      {10, "intro"},
      {10, "x"},
      {10, "a.b"},
      {10, "abcdefghi"},
      {11, "05"},
      {11, " 5"},
  };
  // One script for each name that an answer to prompt 10 turns into, and BASIC.DAT for ENTER. The
  // answer is upper-cased, gets .DAT and is cut to 12 characters: abcdefghi makes ABCDEFGHI.DAT,
  // which is 13 long, and so ABCDEFGHI.DA.
  const std::vector<std::pair<std::string, std::string>> scripts = {
      {"BASIC.DAT", kScript}, {"INTRO.DAT", kScript},    {"X.DAT", kScript},
      {"A.B.DAT", kScript},   {"ABCDEFGHI.DA", kScript},
  };
  // Each pair becomes a run of its own with ENTER at the other prompts, so that an error can be
  // put down to that one answer.
  for (const auto& [prompt, answer] : answers) {
    rows.push_back({"S: one answer changed",
                    scripts,
                    "s",
                    ConfigAnswers(OneChanged(prompt, answer)),
                    {"BRINDLEX.CNF"},
                    true});
  }
  return rows;
}

// Returns the lines of the check's output that count against a row, or an empty string if there
// are none. The lines themselves are kept so that a failed comparison prints them.
std::string Errors(const std::string& output, bool warningsToo) {
  std::string found;
  std::size_t start = 0;
  while (start < output.size()) {
    const std::size_t end = output.find('\n', start);
    // On a last line without a newline, end is npos; the length is then far larger than what is
    // left, and substr stops at the end of the text.
    const std::string line = output.substr(start, end - start);
    // The colons and blanks belong to the search, as in "A.DAT:3: error: ...", so the bare word
    // inside a message does not count.
    if (line.find(": error: ") != std::string::npos ||
        (warningsToo && line.find(": warning: ") != std::string::npos)) {
      found += line + "\n";
    }
    start = end == std::string::npos ? output.size() : end + 1;
  }
  return found;
}

TEST(WrittenFiles, WhatTheCommandsWriteFromValidAnswersChecksWithoutError) {
  for (const Dialogue& row : Dialogues()) {
    // A new folder and console for each row, so that no file and no unread answer reaches the next
    // one.
    TempFolder folder;
    for (const auto& [name, bytes] : row.filesBefore) folder.Write(name, bytes);
    CommandFixture f;
    for (const std::string& answer : row.answers) f.console.AddInputLine(answer);
    const RunResult result = f.RunMenu(row.keys);
    // An ASSERT leaves the whole test: after a failed run the files say nothing about the check,
    // and the later rows are not run.
    ASSERT_EQ(result.status, 0) << row.name << ": " << result.message;
    EXPECT_FALSE(f.ctx.state.InputEnded) << row.name << ": every prompt had its answer";
    // Without this, a dialogue that wrote nothing could still pass, because the check would see
    // only the files laid down before.
    for (const std::string& name : row.written) {
      EXPECT_TRUE(folder.Exists(name)) << row.name << ": " << name;
    }
    const ModeRun run = RunCheck({});
    // The status must be 0 for the rows that may have warnings too, so a warning alone must not
    // change it.
    EXPECT_EQ(run.status, 0) << row.name << "\n" << run.out;
    // The flag is negated on the way: for a row with warningsToo true, Errors collects errors
    // alone and warnings pass, while a row with false fails on a warning as well.
    EXPECT_EQ(Errors(run.out, !row.warningsToo), "") << row.name << "\n" << run.out;
  }
}

}  // namespace
