/*
 * Runs a program on the slave side of a pseudo-terminal and plays the terminal on the master side.
 * What the program writes is read by Pump and passed through Feed, which keeps the raw bytes and
 * paints them into a libvterm screen; the row, cell and cursor queries read that screen. Nothing
 * is read in the background, so the screen moves on only inside the waits that pump. The exit
 * status is collected once by Reap and kept for later calls.
 */
#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

using Clock = std::chrono::steady_clock;

// Encodes one code point by its size: U+20AC takes the three-byte branch and becomes E2 82 AC.
std::string Utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// Follows the shell's convention, so a death by SIGTERM gives 128 + 15 = 143. The -1 is also the
// value by which status_ marks a child that has not been reaped.
int ExitStatusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return -1;
}

// Runs in the child. An empty name leaves the descriptor on the terminal, kClosedStream closes it,
// and a file that cannot be opened ends the child with 126.
void Redirect(const std::string& file, int fd, int flags) {
  if (file.empty()) return;
  if (file == kClosedStream) {
    close(fd);
    return;
  }
  int opened = open(file.c_str(), flags, 0644);
  if (opened < 0 || dup2(opened, fd) < 0) _exit(126);
  // When standard input was closed just before, open may hand out descriptor 0 for the output's
  // file. Closing it again keeps the input closed.
  close(opened);
}

// The argument pointers refer to the caller's strings, which must stay alive until execv. It
// returns only on failure, and 127 then reports that the program could not be started.
[[noreturn]] void ExecProgram(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

}  // namespace

// libvterm's callbacks, with the session as their user data.
struct PtySessionCallbacks {
  static PtySession& Of(void* user) { return *static_cast<PtySession*>(user); }
  static int Bell(void* user) {
    ++Of(user).bells_;
    return 1;
  }
  static int TermProp(VTermProp prop, VTermValue* value, void* user) {
    // Set but not cleared here, so a program that has left the alternate screen again still counts
    // as having used it.
    if (prop == VTERM_PROP_ALTSCREEN && value->boolean) Of(user).altScreen_ = true;
    return 1;
  }
  static int Control(unsigned char, void* user) { return Unknown(user); }
  static int Escape(const char*, size_t, void* user) { return Unknown(user); }
  static int Csi(const char*, const long[], int, const char*, char, void* user) {
    return Unknown(user);
  }
  static int String(const char*, size_t, void* user) { return Unknown(user); }
  // All kinds of sequence that libvterm does not know end in this one counter.
  static int Unknown(void* user) {
    ++Of(user).unknown_;
    return 1;
  }
  // The emulator's answers to the program's questions go back to it.
  static void Answer(const char* bytes, size_t length, void* user) {
    if (write(Of(user).master_, bytes, length) < 0) {
      // The child has gone; nobody is asking any more.
    }
  }
};

namespace {

// The entries go by position, so the order must match libvterm's struct: the fourth is the
// terminal property callback and the fifth the bell.
const VTermScreenCallbacks kScreenCallbacks = {
    nullptr, nullptr, nullptr, PtySessionCallbacks::TermProp, PtySessionCallbacks::Bell,
    nullptr, nullptr, nullptr};
// The two String entries take the OSC and DCS strings. This table is consulted only for what
// libvterm does not handle itself.
const VTermParserCallbacks kUnknownCallbacks = {nullptr,
                                                PtySessionCallbacks::Control,
                                                PtySessionCallbacks::Escape,
                                                PtySessionCallbacks::Csi,
                                                PtySessionCallbacks::String,
                                                PtySessionCallbacks::String,
                                                nullptr};

}  // namespace

PtySession::PtySession(PtyOptions options) : rows_(options.rows), columns_(options.columns) {
  struct winsize size {};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
  }
  // Closing on exec keeps these descriptors out of the programs started by this and other
  // sessions. The copies that login_tty puts on 0, 1 and 2 do not inherit the flag.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  // Taken before the child exists, so it is the state that the program has to restore.
  tcgetattr(slave_, &startModes_);
  vt_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, PtySessionCallbacks::Answer, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  vterm_state_set_unrecognised_fallbacks(vterm_obtain_state(vt_), &kUnknownCallbacks, this);
  // Goes to the emulator directly and not through Feed, so the earlier screen is visible but is
  // not part of the program's output.
  vterm_input_write(vt_, options.screenBefore.data(), options.screenBefore.size());
  StartChild(options);
}

void PtySession::StartChild(const PtyOptions& o) {
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  // The parent returns here. The child must leave through exec or _exit, or a second copy of the
  // test runner would carry on.
  if (pid_ != 0) return;
  close(master_);
  // A child killed by a fault leaves no core file among the test's files.
  struct rlimit noCore {};
  setrlimit(RLIMIT_CORE, &noCore);
  // Starts a new session with the slave as its controlling terminal on descriptors 0, 1 and 2. The
  // redirections have to follow, since this call would overwrite them. They come before chdir, so
  // relative file names count from the tests' own directory.
  if (login_tty(slave_) != 0) _exit(126);
  Redirect(o.stdinFile, STDIN_FILENO, O_RDONLY);
  Redirect(o.stdoutFile, STDOUT_FILENO, O_WRONLY | O_CREAT | O_TRUNC);
  if (!o.workingDirectory.empty() && chdir(o.workingDirectory.c_str()) != 0) _exit(126);
  setenv("TERM", "xterm", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  // Applied after TERM and LC_ALL so that a test can replace either. The removals come last and
  // win over both.
  for (const auto& [name, value] : o.env) setenv(name.c_str(), value.c_str(), 1);
  for (const std::string& name : o.unsetEnv) unsetenv(name.c_str());
  if (o.childMain) _exit(o.childMain());
  ExecProgram(o.program, o.args);
}

PtySession::~PtySession() {
  // A reaped child is left alone, because its process number may by now belong to another process.
  // Otherwise the kill makes sure that the waitpid returns, even for a stopped child.
  if (pid_ > 0 && status_ == -1) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (vt_ != nullptr) vterm_free(vt_);
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

void PtySession::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    // A write may take just a part of the bytes, so the loop goes on with the rest. An interrupted
    // write is repeated; another failure drops what is left without a report.
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void PtySession::StopOutput() { tcflow(slave_, TCOOFF); }
void PtySession::ResumeOutput() { tcflow(slave_, TCOON); }

int PtySession::UnreadInput() const {
  int n = 0;
  return ioctl(slave_, FIONREAD, &n) == 0 ? n : -1;
}

int PtySession::UnreadOutput() const {
  int n = 0;
  return ioctl(master_, FIONREAD, &n) == 0 ? n : -1;
}

// Leaves the output in the terminal, so a test can hold the program while its output piles up. The
// poll without descriptors is a sleep of one millisecond.
bool PtySession::WaitWithoutReading(const std::function<bool()>& done, int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    poll(nullptr, 0, 1);
  }
  return true;
}

void PtySession::Signal(int sig) { kill(pid_, sig); }

pid_t PtySession::ForegroundGroup() const { return tcgetpgrp(master_); }

void PtySession::Resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vt_, rows, columns);
  struct winsize size {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // A changed size makes the kernel send SIGWINCH to the foreground group. Output still unread at
  // this point is painted at the new size.
  ioctl(master_, TIOCSWINSZ, &size);
}

// Clears the emulator alone: the program is not told and output_ stays as it is. A later match
// must then come from something painted afresh.
void PtySession::ForgetScreen() {
  const char clear[] = "\x1b[H\x1b[2J";
  vterm_input_write(vt_, clear, sizeof clear - 1);
}

void PtySession::Feed(const char* bytes, std::size_t length) {
  // Both are updated together, so an unchanged size of output_ means that the program has painted
  // nothing new.
  output_.append(bytes, length);
  vterm_input_write(vt_, bytes, length);
}

// Takes in what the child has sent, waiting up to `timeoutMs` for it.
void PtySession::Pump(int timeoutMs) {
  struct pollfd p {
    master_, POLLIN, 0
  };
  while (poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLIN) != 0) {
    char buffer[65536];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return;
    Feed(buffer, static_cast<std::size_t>(n));
    // Only the first poll waits. After that the loop takes what is already there and returns as
    // soon as the terminal is empty.
    timeoutMs = 0;
  }
}

bool PtySession::WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    Pump(0);
    // Tested after a pump and before the deadline, so even a timeout of 0 gives one look at the
    // current screen.
    if (done()) return true;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    // Waits in slices of at most 20 ms, because a condition such as the child's exit can come true
    // without any output to wake the poll.
    Pump(static_cast<int>(std::min<long>(left.count(), 20)));
  }
}

namespace {

// What of `want` the screen does not show; empty when it shows it all.
std::string Unmet(const PtySession& s, const Shows& want) {
  std::ostringstream out;
  for (const auto& [row, text] : want.rows) {
    // Rows are compared whole, without trailing blanks, so an empty text demands an empty row.
    if (s.Row(row) != text) {
      out << "row " << row << " \"" << text << "\" (it shows \"" << s.Row(row) << "\")\n";
    }
  }
  // Row and column count from 1, which leaves 0 to mean that any position will do.
  bool rowOff = want.row != 0 && s.CursorRow() != want.row;
  bool columnOff = want.column != 0 && s.CursorColumn() != want.column;
  if (rowOff || columnOff) {
    out << "the cursor at " << (want.row != 0 ? std::to_string(want.row) : "any row") << ","
        << (want.column != 0 ? std::to_string(want.column) : "any column") << "\n";
  }
  // The rows are joined by newlines, so a text that wraps onto the next row is not found as one
  // piece.
  const std::string screen = s.ScreenText();
  for (const std::string& text : want.texts) {
    if (screen.find(text) == std::string::npos) out << "the text \"" << text << "\"\n";
  }
  return out.str();
}

}  // namespace

bool PtySession::Showing(const Shows& want) const { return Unmet(*this, want).empty(); }

::testing::AssertionResult PtySession::WaitForScreen(const Shows& want, int timeoutMs) {
  if (WaitUntil([&] { return Showing(want); }, timeoutMs)) {
    return ::testing::AssertionSuccess();
  }
  // Nothing is pumped after the last look, so the message describes the very screen that was
  // refused.
  return ::testing::AssertionFailure() << "the screen never showed, all at once:\n"
                                       << Unmet(*this, want) << Picture();
}

::testing::AssertionResult PtySession::WaitForScreenThat(std::string_view what,
                                                         const std::function<bool()>& holds,
                                                         int timeoutMs) {
  if (WaitUntil(holds, timeoutMs)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the screen never showed " << what << "\n" << Picture();
}

::testing::AssertionResult PtySession::WaitForText(std::string_view text, int timeoutMs) {
  return WaitForScreen({.texts = {std::string(text)}}, timeoutMs);
}

::testing::AssertionResult PtySession::WaitForCursor(int row, int column, int timeoutMs) {
  return WaitForScreen({.row = row, .column = column}, timeoutMs);
}

std::string PtySession::Picture() const {
  std::ostringstream out;
  for (int r = 1; r <= rows_; ++r) {
    // Numbers below 10 are padded to keep the rows aligned, and the cursor's row is marked, as in
    // "15>|".
    out << (r < 10 ? " " : "") << r << (r == CursorRow() ? ">|" : " |") << Row(r) << "\n";
  }
  out << "(the cursor at " << CursorRow() << "," << CursorColumn() << ")";
  return out.str();
}

bool PtySession::Reap(int options) {
  // A second wait for the same child would fail, so the kept status answers all later calls.
  if (status_ != -1) return true;
  int status = 0;
  // With WNOHANG the result is 0 while the child still runs, which counts as not reaped.
  if (wait4(pid_, &status, options, &usage_) != pid_) return false;
  if (WIFSTOPPED(status)) {
    stopped_ = true;
    return false;
  }
  status_ = ExitStatusOf(status);
  // Tells a death by SIGTERM from a program that itself exits with 143, since status_ is the same
  // for both.
  deathSignal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return true;
}

int PtySession::WaitForExit(int timeoutMs) {
  // The wait also drains the terminal, without which a child blocked on a full one could not exit.
  // The pump after it fetches what was written just before the end. A timeout returns -1.
  WaitUntil([&] { return Reap(WNOHANG); }, timeoutMs);
  Pump(0);
  return status_;
}

bool PtySession::WaitForStop(int timeoutMs) {
  // Forgets an earlier stop, so a new one has to be seen. A child that exits instead makes the
  // wait run to its timeout and fail.
  stopped_ = false;
  return WaitUntil([&] { return Reap(WNOHANG | WUNTRACED) ? false : stopped_; }, timeoutMs);
}

std::string PtySession::Row(int row) const {
  std::string text;
  for (int c = 1; c <= columns_; ++c) text += Utf8(CellChar(row, c));
  // For a blank row the search gives npos, and npos + 1 is 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::vector<std::string> PtySession::Rows() const {
  std::vector<std::string> rows;
  for (int r = 1; r <= rows_; ++r) rows.push_back(Row(r));
  return rows;
}

std::string PtySession::ScreenText() const {
  std::string text;
  for (int r = 1; r <= rows_; ++r) text += Row(r) + "\n";
  return text;
}

char32_t PtySession::CellChar(int row, int column) const {
  VTermScreenCell cell{};
  // Callers count rows and columns from 1 and libvterm from 0. A cell that nothing was written to
  // holds 0 and is read as a blank.
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
}

bool PtySession::CellHasDefaultColours(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  const VTermScreenCellAttrs& a = cell.attrs;
  bool plain = !a.bold && !a.underline && !a.italic && !a.blink && !a.reverse && !a.strike;
  return plain && VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) && VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
}

int PtySession::CursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int PtySession::CursorColumn() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

struct termios PtySession::ModesNow() const {
  struct termios now {};
  // The session keeps its own slave descriptor open, so the modes can still be read after the
  // program has ended.
  tcgetattr(slave_, &now);
  return now;
}

bool SameModes(const struct termios& a, const struct termios& b) {
  // Compared field by field, since padding bytes in the struct could differ between equal
  // settings.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && a.c_line == b.c_line &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}
