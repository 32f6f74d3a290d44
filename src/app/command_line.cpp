#include "app/command_line.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "check/check_command.h"
#include "check/show_command.h"
#include "check/visible_text.h"

namespace {

constexpr std::size_t kNameLimit = 12;
constexpr std::string_view kEndOfOptions = "--";
constexpr int kWriteFailed = 1;
constexpr int kBadCommandLine = 2;

std::string Usage() {
  return std::string("brindset ") + kVersion +
         "\n"
         "Usage: brindset [CONFIG-FILE]\n"
         "       brindset --check [FILE...]\n"
         "       brindset --show FILE\n"
         "       brindset --help | --version\n"
         "\n"
         "Sets up the registration door: its configuration file (.CNF) and its\n"
         "script data files (.DAT). S and C keep the previous version of the\n"
         "file they rewrite as its .BAK (one generation).\n"
         "\n"
         "CONFIG-FILE  the configuration file that every S command of the run\n"
         "             works on, as typed (at most 12 characters); without it,\n"
         "             S asks for a name.\n"
         "--check      reads the named configurations and scripts (with no FILE:\n"
         "             every .CNF here, every script they reach, every other .DAT)\n"
         "             and prints each problem on one line, one summary line last:\n"
         "               BASIC.DAT:7: error: empty line: the review and the door\n"
         "                 stop here; 3 lines after it are never read [script-stops]\n"
         "               checked 2 files: 1 error, 0 warnings, 0 notes\n"
         "             Status 0 when no error was found, 1 when one was, 2 for\n"
         "             a bad command line.\n"
         "--show       prints a script as a person reads it, each question with its\n"
         "             check in words, or a configuration as its seventeen values\n"
         "             under the labels that S shows:\n"
         "                  3  script question    Your town?\n"
         "                       answer of 3 to 20 characters; word check for RED;\n"
         "                       when it passes: security level 20; no branch\n"
         "             Neither mode needs a terminal, and neither changes a file.\n"
         "--           ends the options: brindset -- --NAME works on --NAME.\n"
         "\n"
         "Environment:\n"
         "  OVCRT              when not empty, the screen is taken as 25 rows\n"
         "  BRINDSET_DRIVE_X   the folder that stands for the drive letter X:\n"
         "                     (for example BRINDSET_DRIVE_C=/srv/bbs)\n"
         "  BRINDSET_ESC_MS    how long a lone ESC waits for the rest of a key's\n"
         "                     sequence, in milliseconds (default 25)\n"
         "  BRINDSET_CHARSET   the terminal's character set: utf-8, cp437 or ascii\n"
         "                     (default: UTF-8 in a UTF-8 locale, otherwise ascii)\n"
         "\n"
         "A file named like an option is given with its folder (./--help) or\n"
         "after --.\n";
}

CommandLine Refused(std::string message) {
  CommandLine out;
  out.exitNow = true;
  out.status = kBadCommandLine;
  out.output = "brindset: " + std::move(message) + "\n";
  return out;
}

CommandLine Printed(std::string text) {
  CommandLine out;
  out.exitNow = true;
  out.output = std::move(text);
  return out;
}

bool LooksLikeOption(std::string_view word) { return word.size() > 2 && word.rfind("--", 0) == 0; }

// The FILEs of a file mode: every word after the mode's own; "--" once ends
// the options, an empty word is no name.
CommandLine FileMode(Mode mode, int argc, char** argv) {
  CommandLine out;
  out.mode = mode;
  bool optionsEnded = false;
  for (int i = 2; i < argc; ++i) {
    const std::string word = argv[i];
    if (!optionsEnded && word == kEndOfOptions) {
      optionsEnded = true;
    } else if (!optionsEnded && LooksLikeOption(word)) {
      return Refused("unknown option " + word + "; try --help");
    } else if (!word.empty()) {
      out.files.push_back(word);
    }
  }
  if (mode == Mode::Show && out.files.size() != 1) return Refused("--show takes one FILE");
  return out;
}

CommandLine ConfigName(const std::string& name) {
  CommandLine out;
  if (name.empty()) return out;  // an empty word is no parameter
  if (name.size() > kNameLimit) {
    // Cut to 12, the name would be another file than the one named.
    return Refused("the configuration file name is longer than " + std::to_string(kNameLimit) +
                   " characters; give a shorter name or none.");
  }
  out.hasConfigName = true;
  out.configName = name;
  return out;
}

bool WriteAll(std::FILE* stream, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

// GNU tools' rule: output that could not be written is an error.
int Finish(std::FILE* out, std::FILE* err, bool written, int status, int failedStatus) {
  if (std::fflush(out) != 0 || std::ferror(out) != 0 || !written) {
    const int why = errno;
    (void)std::fprintf(err, "brindset: write error: %s\n", std::strerror(why != 0 ? why : EIO));
    return failedStatus;
  }
  return status;
}

int RunFileMode(const CommandLine& args, std::FILE* out, std::FILE* err,
                const dospath::EnvLookup& env) {
  Charset charset = Charset::Ascii;
  std::string error;
  if (!CharsetOfEnvironment(charset, error)) {
    (void)std::fprintf(err, "brindset: %s\n", error.c_str());
    return kBadCommandLine;
  }
  const CheckOptions options{env, charset};
  bool written = true;
  const LineSink toOut = [&](std::string_view line) { written = WriteAll(out, line) && written; };
  const LineSink toErr = [&](std::string_view line) { WriteAll(err, line); };
  const int status = args.mode == Mode::Check
                         ? RunCheckCommand(args.files, options, toOut)
                         : RunShowCommand(args.files.front(), options, toOut, toErr);
  errno = 0;
  return Finish(out, err, written, status, kBadCommandLine);
}

}  // namespace

CommandLine ParseCommandLine(int argc, char** argv) {
  if (argc < 2) return {};
  const std::string first = argv[1];
  if (first == "--help") return Printed(Usage());
  if (first == "--version") return Printed(std::string("brindset ") + kVersion + "\n");
  if (first == "--check") return FileMode(Mode::Check, argc, argv);
  if (first == "--show") return FileMode(Mode::Show, argc, argv);
  if (first == kEndOfOptions) return ConfigName(argc > 2 ? argv[2] : "");
  if (first.rfind("--", 0) == 0) {
    return Refused("unknown option; try --help (a file of such a name is given as ./NAME)");
  }
  return ConfigName(first);
}

int RunWithoutTerminal(const CommandLine& args, std::FILE* out, std::FILE* err,
                       const dospath::EnvLookup& env) {
  if (args.mode != Mode::Program) return RunFileMode(args, out, err, env);
  if (args.status != 0) {
    (void)std::fputs(args.output.c_str(), err);
    return args.status;
  }
  errno = 0;
  const bool written = WriteAll(out, args.output);
  return Finish(out, err, written, args.status, kWriteFailed);
}
