// The harness's helpers beside the session: the check of the control
// sequences the program sends, a run without a terminal, scratch folders.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/terminal/escape_sequences.h"
#include "pty_session.h"

namespace {

// Splits the text between "[" and the final byte at each ";": "0;10" gives {0, 10}, and an empty
// text gives an empty list that still counts as well formed. The flag is cleared here but not set,
// so the caller has to start it as true.
std::vector<int> Parameters(std::string_view params, bool& wellFormed) {
  std::vector<int> out;
  if (params.empty()) return out;
  std::stringstream in{std::string(params)};
  std::string item;
  while (std::getline(in, item, ';')) {
    if (item.empty() || item.size() > 3) wellFormed = false;
    out.push_back(item.empty() ? 0 : std::atoi(item.c_str()));
  }
  // getline yields no empty item after a closing ";", so "5;" comes out of the loop as {5} and has
  // to be caught here.
  if (params.back() == ';') wellFormed = false;
  return out;
}

// The sequences the backend's list allows (escape_sequences.h), with no
// more parameters than each takes.
bool Allowed(std::string_view params, char final) {
  bool wellFormed = true;
  std::vector<int> p = Parameters(params, wellFormed);
  if (!wellFormed) return false;
  for (const seq::Form& form : seq::kForms) {
    // The first form with this final byte decides, so the number of parameters is checked against
    // that form alone.
    if (form.final == final) return static_cast<int>(p.size()) <= form.mostParameters;
  }
  return false;
}

// Looks at the sequence starting at `i` (an ESC); `end` is where it ends.
bool AllowedSequence(std::string_view out, std::size_t i, std::size_t& end) {
  if (i + 1 >= out.size() || out[i + 1] != '[') {
    // The byte after this ESC stays unconsumed, so the caller looks at it next as a byte of its
    // own.
    end = i + 1;
    return false;
  }
  std::size_t j = i + 2;
  while (j < out.size() && ((out[j] >= '0' && out[j] <= '9') || out[j] == ';')) ++j;
  if (j >= out.size()) {
    // The output stops inside the sequence. That counts as not allowed, and moving `end` to the
    // end of the output finishes the caller's loop.
    end = out.size();
    return false;
  }
  // `end` is one past the final byte. For ESC [ 2 J at i = 0, j stops at 3, the parameters are "2"
  // and `end` is 4.
  end = j + 1;
  return Allowed(out.substr(i + 2, j - i - 2), out[j]);
}

std::string Printable(std::string_view bytes) {
  std::string s;
  for (char c : bytes) {
    if (c == 0x1B) {
      s += "ESC";
    } else if (static_cast<unsigned char>(c) < 0x20) {
      // Adding 64 turns a control byte into its caret letter: 7 becomes 71, so the bell reads
      // "^G".
      s += "^" + std::string(1, static_cast<char>(c + 64));
    } else {
      s += c;
    }
  }
  return s;
}

// Reads both pipes to their ends, within a bound; false when the bound
// came first.
bool ReadBoth(int outFd, int errFd, std::string& out, std::string& err) {
  // One deadline covers both pipes, so steady output cannot stretch the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  struct pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open = 2;
  while (open > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || poll(fds, 2, static_cast<int>(left.count())) <= 0) return false;
    for (int k = 0; k < 2; ++k) {
      // A hangup sets revents without POLLIN, so any event leads to a read, which then reports the
      // end of the pipe.
      if (fds[k].fd < 0 || fds[k].revents == 0) continue;
      char buffer[4096];
      ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[k]->append(buffer, static_cast<std::size_t>(n));
      } else {
        // poll skips a negative descriptor. Left in place, the ended pipe would report its hangup
        // at once on each turn and the loop would spin.
        fds[k].fd = -1;
        --open;
      }
    }
  }
  return true;
}

// The length of the well-formed UTF-8 character at `i`, or 0.
std::size_t Utf8Length(std::string_view out, std::size_t i) {
  unsigned char lead = static_cast<unsigned char>(out[i]);
  std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 0;
  // A lone continuation byte, the leads C0 and C1, leads above F4 and a character cut off by the
  // end of the output all come to 0.
  if (length == 0 || i + length > out.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(out[i + k]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

std::vector<std::string> ForeignControls(std::string_view out, bool utf8) {
  std::vector<std::string> found;
  for (std::size_t i = 0; i < out.size();) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (c == 0x1B) {
      std::size_t end = i;
      if (!AllowedSequence(out, i, end)) found.push_back(Printable(out.substr(i, end - i)));
      i = end;
    } else if (c >= 0x80 && !utf8) {
      ++i;  // a terminal of the code page takes every byte as a glyph
    } else if (c == 0xC2 && i + 1 < out.size() && static_cast<unsigned char>(out[i + 1]) < 0xA0) {
      // This test has to stand before the general one for bytes from 0x80, because C2 9B is
      // well-formed UTF-8 and would pass there as a character.
      found.push_back("C1 control");  // U+0080 to U+009F
      i += 2;
    } else if (c >= 0x80) {
      std::size_t length = Utf8Length(out, i);
      if (length == 0) found.push_back("byte " + std::to_string(c) + " outside UTF-8");
      // A bad byte is stepped over alone, so the scan picks up again at the very next byte.
      i += length == 0 ? 1 : length;
    } else {
      bool motion = c == '\r' || c == '\n' || c == '\b' || c == '\a';
      // Tab is not among the motions, so it is reported as "control byte 9".
      if ((c < 0x20 && !motion) || c == 0x7F) found.push_back("control byte " + std::to_string(c));
      ++i;
    }
  }
  return found;
}

DetachedRun RunWithoutTerminal(const std::vector<std::string>& args) {
  int out[2];
  int err[2];
  if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe");
  pid_t pid = fork();
  if (pid == 0) {
    // A new session has no controlling terminal, so the program cannot reach the one the tests
    // were started from.
    setsid();
    int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(BRINDSET_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(BRINDSET_BINARY, argv.data());
    _exit(127);
  }
  // The parent's write ends must go before the reading starts. While they are open neither pipe
  // comes to its end, and the run would last until the bound.
  close(out[1]);
  close(err[1]);
  DetachedRun run;
  // After a timeout the kill lets the waitpid below return, and the status then reads 128 + 9 =
  // 137.
  if (!ReadBoth(out[0], err[0], run.out, run.err)) kill(pid, SIGKILL);
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

// The state letter stands two places after the last ")": "42 (a b) S 1" gives S. An unreadable
// file, as when the process is gone, gives "?".
char ProcessState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t name = stat.rfind(')');  // the command's name may hold blanks
  return name == std::string::npos || name + 2 >= stat.size() ? '?' : stat[name + 2];
}
