// The menu's commands on a real terminal: whole dialogues typed at the
// pseudo-terminal, answers from a redirected standard input, interrupts in
// the middle of a dialogue, and every byte of a script on the screen.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "pty_dialogue.h"
#include "pty_session.h"
#include "text/cp437.h"

namespace {

// --- S with ENTER everywhere ---

const char* const kConfigLabels[11] = {
    "Driver type [HANDSHAKE, INTERRUPT, BIOS]",
    "Name of your BBS",
    "write the log file if there is no upgrade?",
    "\"Registered via Brindlex\" written to USERS Comment2 field?",
    "display the opening screen?",
    "What question would you like to ask when Brindlex first opens?",
    "Name and location of Welcome Screen to use",
    "Name and location of Closing Screen to use",
    "Name and location of Log file to use",
    "Filename of your initial opening script (NO extension please)",
    "Maximum security to enable upgrade?",
};

const std::string kDefaultConfig =
    "INTERRUPT\r\nLantern Harbor\r\nYES\r\nYES\r\nYES\r\nWELCOME\r\nCLOSE\r\n"
    "C:\\PCB\\DOORS\\BRINDLEX\\BRINDLEX.LOG\r\nBASIC.DAT\r\n0\r\n"
    "~\r\n~\r\n~\r\n~\r\n~\r\n~\r\nWould you like to continue with registration?\r\n";

TEST(CommandsOnTerminal, SetupOfANewNameWithEnterEverywhereWritesTheDefaults) {
  ScratchFolder folder;
  PtySession s(InFolder(folder));
  ASSERT_TRUE(WaitForMenu(s));
  std::vector<Step> steps = {
      {"s", kArrow, "Name of Brindlex configuration file to load?"},
      {"newcfg\r", " not found.  Do you wish to create a new one (y/n)?", ""},
      {"Y\r", kArrow, kConfigLabels[0]},
  };
  for (int k = 1; k < 11; ++k) steps.push_back({"\r", kArrow, kConfigLabels[k]});
  steps.push_back(
      {"\r", "   Security level [ Enter = ~ ] --> ", "starting values for user upgrade"});
  steps.push_back({"\r", "   Daily time limit [ Enter = ~ ] --> ", ""});
  steps.push_back({"\r", "   Daily d/l byte limit [ Enter = ~ ] --> ", ""});
  steps.push_back({"\r", kArrow, "Additional conferences?"});
  steps.push_back({"\r", "   Days 'til registration expires [ Enter = ~ ] --> ", ""});
  steps.push_back({"\r", "   Expired security level [ Enter = ~ ] --> ", ""});
  ASSERT_TRUE(Type(s, steps));
  const std::size_t mark = s.Output().size();
  s.Send("\r");
  ASSERT_TRUE(WaitForMenu(s, mark));
  s.Send("q");
  EXPECT_EQ(s.WaitForExit(), 0);
  EXPECT_EQ(FilesIn(folder), (Files{{"NEWCFG.CNF", kDefaultConfig}})) << Listing(FilesIn(folder));
  EXPECT_EQ(ForeignControls(s.Output()), std::vector<std::string>{});
}

// --- I: the worked example ---

TEST(CommandsOnTerminal, NewScriptOfTheWorkedExampleWritesItsFourLines) {
  ScratchFolder folder;
  PtySession s(InFolder(folder));
  ASSERT_TRUE(WaitForMenu(s));
  ASSERT_TRUE(Type(s, {
                          {"i", kArrow, "Name of script configuration to initilize?"},
                          {"example\r", kArrow, "convert an existing PCBoard script"},
                          {"\r", kArrow, "Change this BULLETIN"},
                          {"welcome\r", kArrow, "Change this bulletin COMMENT"},
                          {"\r", kArrow, "Change this bulletin QUESTION"},
                          {"\r", "   Show another bulletin? (Enter = Yes) ---> ", ""},
                          {"N\r", kArrow, "Change this script COMMENT"},
                          {"Hello\r", kArrow, "Change this script QUESTION"},
                          {"Your age?\r", "[ Enter = 01 ] ---> ", "Minimum length"},
                          {"\r", "[ Enter = 68 ] ---> ", "Maximum length"},
                          {"\r", "[ Enter = N ] ---> ", "What type of editing"},
                          {"\r", "   Ask another question? (Enter = Yes) ---> ", ""},
                      }));
  // The typed answers were echoed where they were typed.
  EXPECT_TRUE(s.WaitForText("------> Your age?\n"));
  const std::size_t mark = s.Output().size();
  s.Send("N\r");
  ASSERT_TRUE(WaitForMenu(s, mark));
  s.Send("q");
  EXPECT_EQ(s.WaitForExit(), 0);
  const Files expected = {{"EXAMPLE.DAT",
                           "%WELCOME\r\n@Hello\r\n#Your age?\r\n"
                           "$01;68;N;NONE;N;~;~;~;~;~;~;N;NONE;\r\n"}};
  EXPECT_EQ(FilesIn(folder), expected) << Listing(FilesIn(folder));
}

// --- standard input from a file ---

TEST(CommandsOnTerminal, KeysFromTheTerminalAndAnswersFromARedirectedInput) {
  ScratchFolder folder;
  folder.Write("TALE.DAT", kTale);
  folder.Write("GONE.DAT", "%X\r\n");
  std::string answers = "tale\r\n";
  for (int k = 0; k < kTalePrompts; ++k) answers += "\r\n";
  answers += "gone\r\n";  // for the D that follows
  ScratchFolder inputs;
  inputs.Write("answers.txt", answers);
  PtyOptions options = InFolder(folder);
  options.stdinFile = inputs.Path() + "/answers.txt";
  PtySession s(options);
  ASSERT_TRUE(WaitForMenu(s));
  std::size_t mark = s.Output().size();
  s.Send("c");
  ASSERT_TRUE(WaitForMenu(s, mark));
  EXPECT_EQ(FilesIn(folder),
            (Files{{"TALE.DAT", kTaleReviewed}, {"TALE.BAK", kTale}, {"GONE.DAT", "%X\r\n"}}))
      << Listing(FilesIn(folder));
  // D's name is already waiting: it is taken without a frame, the menu
  // that comes back is the screen already shown, and nothing need be sent
  // for it. That D is over shows in the folder.
  s.Send("d");
  ASSERT_TRUE(s.WaitUntil([&] { return !folder.Exists("GONE.DAT"); }));
  ASSERT_TRUE(WaitForMenu(s));
  s.Send("q");
  EXPECT_EQ(s.WaitForExit(), 0);
  EXPECT_EQ(FilesIn(folder), (Files{{"TALE.DAT", kTaleReviewed}, {"TALE.BAK", kTale}}))
      << Listing(FilesIn(folder));
}

// --- interrupts in the middle of a dialogue ---

// A command taken to a prompt in the middle of its dialogue.
struct Scenario {
  const char* name;
  Files before;
  std::vector<Step> steps;  // from the menu to the prompt where it is cut
  Files after;              // what an interrupt leaves on disk
};

const std::string kDoorConfig =
    "BIOS\r\nHARBOUR LIGHTS\r\nNO\r\nNO\r\nYES\r\nWEL\r\nCLO\r\nLOG\r\nSTART.DAT\r\n20\r\n"
    "10\r\n60\r\n500\r\n0102\r\n30\r\n5\r\nReady?\r\n";

const std::vector<Scenario>& Scenarios() {
  static const std::vector<Scenario> scenarios = {
      {"S after the backup",
       {{"DOOR.CNF", kDoorConfig}, {"DOOR.BAK", "an older backup\r\n"}},
       {{"s", kArrow, "Name of Brindlex configuration file to load?"},
        {"door\r", kArrow, kConfigLabels[0]},
        {"HANDSHAKE\r", kArrow, kConfigLabels[1]},
        {"\r", kArrow, kConfigLabels[2]}},
       // Nothing changes before the commit: the older backup stays too.
       {{"DOOR.CNF", kDoorConfig}, {"DOOR.BAK", "an older backup\r\n"}}},
      {"C in the middle of a review",
       {{"TALE.DAT", kTale}, {"TALE.BAK", "an older backup\r\n"}},
       IntoTheReview(),
       {{"TALE.DAT", kTale}, {"TALE.BAK", "an older backup\r\n"}}},
      {"I after its first line",
       {},
       {{"i", kArrow, "Name of script configuration to initilize?"},
        {"news\r", kArrow, "convert an existing PCBoard script"},
        {"\r", kArrow, "Change this BULLETIN"},
        {"welcome\r", kArrow, "Change this bulletin COMMENT"}},
       // The new script keeps the lines accepted so far.
       {{"NEWS.DAT", "%WELCOME\r\n"}}},
      {"D at its name",
       {{"GONE.DAT", "%X\r\n"}},
       {{"d", kArrow, "Name of script configuration to delete?"}},
       {{"GONE.DAT", "%X\r\n"}}},
  };
  return scenarios;
}

struct Interrupt {
  const char* name;
  std::string_view keys;  // typed, or
  int signal;             // sent from outside
  int status;             // the exit status, or
  int deathSignal;        // the signal of which the program died
};

const Interrupt kInterrupts[] = {
    {"Ctrl-C", pty_keys::kCtrlC, 0, 255, 0},
    {"SIGTERM", "", SIGTERM, 128 + SIGTERM, 0},
    {"SIGHUP", "", SIGHUP, 128 + SIGHUP, 0},
};

struct Row {
  std::string name;
  const Scenario* scenario;
  Interrupt interrupt;
  Files after;
};

std::vector<Row> InterruptRows() {
  std::vector<Row> rows;
  for (const Scenario& sc : Scenarios()) {
    for (const Interrupt& in : kInterrupts) {
      rows.push_back({std::string(sc.name) + ", " + in.name, &sc, in, sc.after});
    }
  }
  // A fault still leaves the folder as it was: the handler removes the
  // hidden files before the process dies.
  rows.push_back({"C in the middle of a review, SIGSEGV",
                  &Scenarios()[1],
                  {"SIGSEGV", "", SIGSEGV, 128 + SIGSEGV, SIGSEGV},
                  {{"TALE.DAT", kTale}, {"TALE.BAK", "an older backup\r\n"}}});
  return rows;
}

TEST(CommandsOnTerminal, InterruptsInTheMiddleOfADialogue) {
  for (const Row& row : InterruptRows()) {
    ScratchFolder folder;
    for (const auto& [name, bytes] : row.scenario->before) folder.Write(name, bytes);
    PtySession s(InFolder(folder));
    ASSERT_TRUE(WaitForMenu(s)) << row.name;
    ASSERT_TRUE(Type(s, row.scenario->steps)) << row.name;
    if (row.interrupt.signal != 0) {
      s.Signal(row.interrupt.signal);
    } else {
      s.Send(row.interrupt.keys);
    }
    EXPECT_EQ(s.WaitForExit(), row.interrupt.status) << row.name;
    EXPECT_EQ(s.DeathSignal(), row.interrupt.deathSignal) << row.name;
    EXPECT_TRUE(SameModes(s.ModesNow(), s.ModesAtStart())) << row.name;
    EXPECT_EQ(FilesIn(folder), row.after) << row.name << "\n" << Listing(FilesIn(folder));
  }
}

// --- every byte of a script on the screen ---

// Every byte but CR and Ctrl-Z, which a script line cannot hold, in four
// question lines; each text starts with a letter, as a blank would delete
// the item.
std::vector<std::string> EveryByteLines() {
  std::vector<std::string> lines;
  for (int group = 0; group < 4; ++group) {
    std::string line = "#Q";
    for (int code = group * 64; code < group * 64 + 64; ++code) {
      if (code != 13 && code != 26) line += static_cast<char>(code);
    }
    lines.push_back(line);
  }
  return lines;
}

// Where the screen driver leaves the bytes of a text written from column 1
// of row 0 and ended with CR LF: BEL draws nothing, BS steps left, TAB goes
// to the next multiple of 8, LF goes down a row; every other byte is its
// glyph, and a glyph in column 80 wraps. `rows` is the row the line end
// leaves the cursor on.
std::map<std::pair<int, int>, unsigned char> DrawnCells(std::string_view text, int& rows) {
  std::map<std::pair<int, int>, unsigned char> cells;
  int row = 0;
  int column = 1;
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == 7) continue;
    if (c == 8) {
      column = std::max(1, column - 1);
    } else if (c == 9) {
      column = column >= 80 ? 80 : (column + 8) & ~7;
    } else if (c == 10) {
      ++row;
    } else {
      cells[{row, column}] = c;
      if (column == 80) ++row;
      column = column == 80 ? 1 : column + 1;
    }
  }
  rows = row + 1;
  return cells;
}

// The characters in the output, as U+ numbers, that are no glyph of the
// code page (bytes outside UTF-8 are left to ForeignControls).
std::vector<std::string> GlyphsOutsideTheCodePage(std::string_view out) {
  std::vector<std::string> found;
  for (std::size_t i = 0; i < out.size(); ++i) {
    unsigned char lead = static_cast<unsigned char>(out[i]);
    if (lead < 0xC2) continue;  // ASCII, or no lead byte
    std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 2 ? lead & 0x1Fu : length == 3 ? lead & 0x0Fu : lead & 0x07u;
    for (std::size_t k = 1; k < length && i + k < out.size(); ++k) {
      c = c << 6 | (static_cast<unsigned char>(out[i + k]) & 0x3Fu);
    }
    if (!UnicodeToCp437(c)) {
      char text[16];
      (void)std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
      found.push_back(text);
    }
    i += length - 1;
  }
  return found;
}

// The bytes from 0x80 up in the output, in order.
std::string HighBytes(std::string_view out) {
  std::string high;
  for (char c : out) {
    if (static_cast<unsigned char>(c) >= 0x80) high += c;
  }
  return high;
}

// How a terminal is set up for its character set, and how it shows a byte.
struct TerminalCharset {
  const char* name;
  std::vector<std::pair<std::string, std::string>> env;
  std::vector<std::string> unset;
  Charset charset;
};

const TerminalCharset kTerminalCharsets[] = {
    {"a UTF-8 locale", {}, {}, Charset::Utf8},
    {"LANG=C", {{"LANG", "C"}}, {"LC_ALL", "LC_CTYPE"}, Charset::Ascii},
    {"a locale that is not there", {{"LC_ALL", "xx_XX.ISO-8859-1"}}, {}, Charset::Ascii},
    {"BRINDSET_CHARSET=ascii", {{"BRINDSET_CHARSET", "ascii"}}, {}, Charset::Ascii},
    {"BRINDSET_CHARSET=cp437", {{"BRINDSET_CHARSET", "cp437"}}, {}, Charset::Cp437},
};

// What the emulator, which reads UTF-8, shows for a byte of the script.
char32_t Shown(Charset charset, unsigned char code) {
  return charset == Charset::Utf8 ? Cp437ToUnicode(code) : static_cast<char32_t>(Cp437Ascii(code));
}

void ReviewEveryByte(const TerminalCharset& t) {
  const std::vector<std::string> lines = EveryByteLines();
  std::string script;
  for (const std::string& line : lines) script += line + "\r\n";
  ScratchFolder folder;
  folder.Write("BYTES.DAT", script);
  PtyOptions options = InFolder(folder);
  options.env = t.env;
  options.unsetEnv = t.unset;
  PtySession s(options);
  ASSERT_TRUE(WaitForMenu(s)) << t.name;
  ASSERT_TRUE(Type(s, {{"c", kArrow, "Name of script configuration to view/change?"},
                       {"bytes\r", kArrow, "Change this script QUESTION"}}))
      << t.name;
  std::set<unsigned char> checked;
  std::string drawnHigh;  // the script's bytes from 0x80 up, as drawn
  for (std::size_t k = 0; k < lines.size(); ++k) {
    int rows = 0;
    auto cells = DrawnCells("Enter = " + lines[k].substr(1), rows);
    const int top = s.CursorRow() - rows;  // the row of "Enter = "
    EXPECT_TRUE(s.WaitForScreenThat("line " + std::to_string(k + 1) + " drawn", [&] {
      for (const auto& [at, code] : cells) {
        if (t.charset != Charset::Cp437 &&
            s.CellChar(top + at.first, at.second) != Shown(t.charset, code)) {
          return false;
        }
      }
      return true;
    })) << t.name;
    for (const auto& [at, code] : cells) {
      if (code >= 0x80) drawnHigh += static_cast<char>(code);
      if (t.charset == Charset::Cp437) continue;  // the emulator reads UTF-8
      EXPECT_EQ(s.CellChar(top + at.first, at.second), Shown(t.charset, code))
          << t.name << ": line " << k + 1 << ", byte " << int(code) << " at row " << top + at.first
          << ", column " << at.second;
      EXPECT_TRUE(s.CellHasDefaultColours(top + at.first, at.second)) << "byte " << int(code);
      if (at.first > 0 || at.second > 9) checked.insert(code);  // past "Enter = Q"
    }
    const std::size_t mark = s.Output().size();
    s.Send("\r");
    if (k + 1 < lines.size()) {
      ASSERT_TRUE(WaitForPrompt(s, kArrow, "Change this script QUESTION", mark)) << t.name << k;
    } else {
      ASSERT_TRUE(WaitForMenu(s, mark)) << t.name;
    }
  }
  // Every byte was seen on the screen but the four that move the cursor or
  // ring the bell; the bell rang once.
  for (int code = 0; t.charset != Charset::Cp437 && code < 256; ++code) {
    bool motion = code == 7 || code == 8 || code == 9 || code == 10 || code == 13 || code == 26;
    EXPECT_EQ(checked.count(static_cast<unsigned char>(code)), motion ? 0u : 1u)
        << t.name << ": " << code;
  }
  EXPECT_EQ(s.Bells(), 1) << t.name;
  s.Send("q");
  EXPECT_EQ(s.WaitForExit(), 0) << t.name;
  const std::string& out = s.Output();
  EXPECT_EQ(ForeignControls(out, t.charset != Charset::Cp437), std::vector<std::string>{})
      << t.name;
  switch (t.charset) {
    case Charset::Utf8:
      EXPECT_EQ(GlyphsOutsideTheCodePage(out), std::vector<std::string>{}) << t.name;
      break;
    case Charset::Ascii: EXPECT_EQ(HighBytes(out), "") << t.name; break;
    case Charset::Cp437: EXPECT_EQ(HighBytes(out), drawnHigh) << t.name; break;
  }
  EXPECT_EQ(s.UnknownSequences(), 0) << t.name;
  EXPECT_EQ(FilesIn(folder), (Files{{"BYTES.DAT", script}, {"BYTES.BAK", script}}))
      << t.name << "\n"
      << Listing(FilesIn(folder));
}

// In UTF-8 every byte is its glyph; in plain ASCII no byte from 0x80 up
// reaches the terminal and each glyph is its nearest ASCII character; with
// the code page each byte from 0x80 up arrives as itself. In none does a
// control sequence of the script's reach the terminal.
TEST(CommandsOnTerminal, EveryByteOfAScriptShowsInTheTerminalsCharacterSet) {
  for (const TerminalCharset& t : kTerminalCharsets) ReviewEveryByte(t);
}

}  // namespace
