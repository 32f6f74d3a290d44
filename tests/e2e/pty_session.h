// The pseudo-terminal harness: runs Brindset (or a function of the test's
// own) on a pseudo-terminal and feeds everything it sends into a terminal
// emulator (libvterm), so that tests read the screen as an operator would
// see it. Every wait is bounded and polls for its condition; none sleeps
// for a fixed time.
//
// A test of a command, for instance:
//   ScratchFolder folder;              // the files the command works on
//   PtyOptions options;
//   options.workingDirectory = folder.Path();
//   PtySession s(options);
//   ASSERT_TRUE(s.WaitForCursor(15, 62));   // the menu is up
//   s.Send("d");
//   ASSERT_TRUE(s.WaitForText("Name of script"));
//   s.Send("OLD\r");
//   ...
//   s.Send("q");
//   EXPECT_EQ(s.WaitForExit(), 0);
//   EXPECT_FALSE(folder.Exists("OLD.DAT"));
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/test_support.h"

struct VTerm;
struct VTermScreen;

// What a test expects the terminal to show, all at one moment: rows by
// number with their whole text (as Row gives it: trailing blanks
// dropped), the cursor, and texts
// anywhere on the screen. A row, a cursor coordinate or a list left empty
// is not looked at.
struct Shows {
  std::vector<std::pair<int, std::string>> rows = {};
  int row = 0;  // the cursor's, from 1; 0: anywhere
  int column = 0;
  std::vector<std::string> texts = {};
};

// Bytes that a terminal of the xterm family sends for some keys.
namespace pty_keys {
inline constexpr std::string_view kEnter = "\r";
inline constexpr std::string_view kEsc = "\x1b";
inline constexpr std::string_view kCtrlC = "\x03";
inline constexpr std::string_view kUp = "\x1b[A";
inline constexpr std::string_view kDown = "\x1b[B";
inline constexpr std::string_view kRight = "\x1b[C";
inline constexpr std::string_view kLeft = "\x1b[D";
inline constexpr std::string_view kHome = "\x1b[H";
inline constexpr std::string_view kEnd = "\x1b[F";
inline constexpr std::string_view kPgUp = "\x1b[5~";
inline constexpr std::string_view kPgDn = "\x1b[6~";
inline constexpr std::string_view kDelete = "\x1b[3~";
inline constexpr std::string_view kF1 = "\x1bOP";
inline constexpr std::string_view kF10 = "\x1b[21~";
}  // namespace pty_keys

// The default bound of every wait: generous, for a loaded machine.
inline constexpr int kWaitMs = 10000;

// A stdinFile or stdoutFile that the program starts with closed.
inline constexpr const char* kClosedStream = "(closed)";

struct PtyOptions {
  int rows = 25;
  int columns = 80;
  std::string program = BRINDSET_BINARY;
  std::vector<std::string> args;  // after the program's name
  // The child's environment is the test's, with TERM=xterm and
  // LC_ALL=C.UTF-8, then these added and those removed.
  std::vector<std::pair<std::string, std::string>> env;
  std::vector<std::string> unsetEnv;
  std::string workingDirectory;  // empty: the test's own
  std::string stdinFile;         // empty: the terminal; otherwise read from this file
  std::string stdoutFile;        // empty: the terminal; otherwise written to this file
                                 // (either kClosedStream: closed)
  // What another program left on the terminal before this one starts.
  std::string screenBefore;
  // When set, the child runs this instead of a program and exits with its
  // result (for tests of the backend itself).
  std::function<int()> childMain;
};

class PtySession {
 public:
  explicit PtySession(PtyOptions options = {});
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  pid_t Pid() const { return pid_; }
  // The terminal's foreground process group (a job that a child of the
  // test's own started there, for instance).
  pid_t ForegroundGroup() const;
  void Send(std::string_view bytes);
  // Stops the terminal's output, as a terminal that stops reading does (a
  // flow-control stop): the program's writes find no room until it is
  // resumed.
  void StopOutput();
  void ResumeOutput();
  // The bytes typed that the program has not read yet, and those it has
  // sent that the test has not read yet.
  int UnreadInput() const;
  int UnreadOutput() const;
  // Waits until `done` holds without taking in output, as a terminal that
  // has stopped reading; false when it never did.
  bool WaitWithoutReading(const std::function<bool()>& done, int timeoutMs = kWaitMs);
  void Signal(int sig);
  // Sets the pseudo-terminal's size (the child gets SIGWINCH) and the
  // emulator's.
  void Resize(int rows, int columns);
  // Blanks the emulator's screen, so that a repaint can be seen.
  void ForgetScreen();

  // Waits, taking in output, until `done` holds; false when it never did.
  bool WaitUntil(const std::function<bool()>& done, int timeoutMs = kWaitMs);
  // The assertions about the screen: each waits, taking in output, until
  // the screen shows all it asks for at once (a frame drawn in part may
  // show any one of them early), and prints the whole screen when it
  // never does. A test asserts what it reads through them, never by
  // reading the screen after waiting for something else.
  ::testing::AssertionResult WaitForScreen(const Shows& want, int timeoutMs = kWaitMs);
  // `holds` is a condition on the screen that `what` describes.
  ::testing::AssertionResult WaitForScreenThat(std::string_view what,
                                               const std::function<bool()>& holds,
                                               int timeoutMs = kWaitMs);
  ::testing::AssertionResult WaitForText(std::string_view text, int timeoutMs = kWaitMs);
  ::testing::AssertionResult WaitForCursor(int row, int column, int timeoutMs = kWaitMs);
  // Whether the screen shows it all now (for a condition of a test's own).
  bool Showing(const Shows& want) const;
  // The screen with its rows numbered and the cursor's place, for a
  // failure's message.
  std::string Picture() const;
  // The exit status, 128 + the signal for a child killed by one, or -1
  // when it is still running at the end of the wait.
  int WaitForExit(int timeoutMs = kWaitMs);
  // The signal that killed the child, once it has ended; 0 when it exited
  // (with whatever status) or has not ended yet.
  int DeathSignal() const { return deathSignal_; }
  bool WaitForStop(int timeoutMs = kWaitMs);
  // The processor time the child used, once it has exited.
  const struct rusage& Usage() const { return usage_; }

  // --- the screen (rows and columns from 1, text in UTF-8) ---
  std::string Row(int row) const;  // trailing blanks dropped
  std::vector<std::string> Rows() const;
  std::string ScreenText() const;                // the rows joined by '\n'
  char32_t CellChar(int row, int column) const;  // a blank for an empty cell
  bool CellHasDefaultColours(int row, int column) const;
  int CursorRow() const;
  int CursorColumn() const;
  int ScreenRows() const { return rows_; }

  // --- what the program sent ---
  const std::string& Output() const { return output_; }
  int Bells() const { return bells_; }
  int UnknownSequences() const { return unknown_; }
  bool AlternateScreenUsed() const { return altScreen_; }

  // --- the pseudo-terminal's modes ---
  const struct termios& ModesAtStart() const { return startModes_; }
  struct termios ModesNow() const;

 private:
  void StartChild(const PtyOptions& options);
  void Pump(int timeoutMs);
  void Feed(const char* bytes, std::size_t length);
  bool Reap(int options);

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  int deathSignal_ = 0;
  bool stopped_ = false;
  int rows_;
  int columns_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  struct termios startModes_ {};
  struct rusage usage_ {};
  std::string output_;
  int bells_ = 0;
  int unknown_ = 0;
  bool altScreen_ = false;

  friend struct PtySessionCallbacks;
};

// Two sets of terminal modes alike in every flag, control character and
// speed.
bool SameModes(const struct termios& a, const struct termios& b);

// The state letter of a process as /proc shows it ('T' when stopped), or
// '?' when there is no such process.
char ProcessState(pid_t pid);

// The control bytes and sequences in `output` that are not among those the
// terminal backend says it sends (the list of escape_sequences.h), and,
// for a terminal taking UTF-8, any byte that is not part of well-formed
// UTF-8 (a lone byte 0x80 to 0x9F is a C1 control to a terminal in 8-bit
// mode).
std::vector<std::string> ForeignControls(std::string_view output, bool utf8 = true);

// The program run without a controlling terminal (a new session, standard
// input from /dev/null): its status and what it wrote.
struct DetachedRun {
  int status = -1;
  std::string out;
  std::string err;
};
DetachedRun RunWithoutTerminal(const std::vector<std::string>& args = {});

// A scratch folder for a test's files, removed with what it holds.
// The files a command works on, in a folder the program starts in (the
// test runner stays where it is).
struct ScratchFolder : TempFolder {
  ScratchFolder() : TempFolder(Enter::No) {}
  std::string Path() const { return PathText(); }
};
