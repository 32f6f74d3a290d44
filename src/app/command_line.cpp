#include "app/command_line.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <string_view>

#include "app/file_commands.h"
#include "check/check_command.h"
#include "check/named_file.h"
#include "check/show_command.h"
#include "check/visible_text.h"
#include "files/file_names.h"
#include "formats/door_config.h"
#include "text/cp437.h"

namespace {

// Counted in bytes as typed: a name of 12 passes, one of 13 is refused.
constexpr std::size_t kNameLimit = 12;
constexpr std::string_view kEndOfOptions = "--";
// Only for help and version output. The file modes report a failed write as 2, because their 1
// already means that errors were found.
constexpr int kWriteFailed = 1;
constexpr int kBadCommandLine = 2;

// The keys of the configuration's lines, as --help lists them.
std::string KeyLines() {
  std::string text;
  std::string row = "             ";
  for (const ConfigLine& line : ConfigLines()) {
    if (row.size() + line.key.size() + 1 > 78) {
      text += row + "\n";
      row = "             ";
    }
    row += " " + std::string(line.key);
  }
  return text + row + "\n";
}

std::string Usage() {
  return std::string("brindset ") + kVersion +
         "\n"
         "Usage: brindset [CONFIG-FILE]\n"
         "       brindset --check [-q] [--strict] [FILE...]\n"
         "       brindset --show [--json] FILE\n"
         "       brindset --get CONFIG-FILE [KEY...]\n"
         "       brindset --set [--dry-run] [--create] CONFIG-FILE KEY=VALUE...\n"
         "       brindset --apply [--dry-run] [--create] FILE [DOCUMENT]\n"
         "       brindset -h | --help | -V | --version\n"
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
         "             Status 0 when no error was found, 1 when one was, 2 when\n"
         "             a file could not be read or for a bad command line.\n"
         "-q, --quiet  with --check: only the errors, and no summary.\n"
         "--strict     with --check: a warning counts as an error (status 1).\n"
         "--show       prints a script as a person reads it, each question with its\n"
         "             check in words, or a configuration as its seventeen values\n"
         "             under the labels that S shows:\n"
         "                  3  script question    Your town?\n"
         "                       answer of 3 to 20 characters; word check for RED;\n"
         "                       when it passes: security level 20; no branch\n"
         "             A NAME without an extension is NAME.DAT, else NAME.CNF.\n"
         "--json       with --show: the file as one JSON document, which --apply\n"
         "             takes back.\n"
         "--get        prints a configuration's values as KEY=VALUE lines (one\n"
         "             KEY: its value alone). The keys, in the file's order:\n" +
         KeyLines() +
         "--set        sets values as S would take them typed at its prompts, and\n"
         "             writes the file as S does (its .BAK, one commit); a value S\n"
         "             would refuse or cut short is refused, and nothing is written\n"
         "             (status 1).\n"
         "--apply      writes FILE from a JSON document (DOCUMENT, or standard\n"
         "             input), checked by the dialogues' rules.\n"
         "--dry-run    with --set and --apply: prints the change as a diff of the\n"
         "             --show text and writes nothing (status 1 when something\n"
         "             would change, 0 when nothing would).\n"
         "--create     with --set and --apply: a FILE that does not exist is made\n"
         "             (from the defaults); without it, a missing FILE is refused.\n"
         "             No mode needs a terminal, and --check, --show and --get\n"
         "             change no file.\n"
         "--           ends the options: brindset -- --NAME works on --NAME.\n"
         "\n"
         "Environment:\n"
         "  OVCRT              when not empty, the screen is taken as 25 rows\n"
         "  BRINDSET_DRIVE_X   the folder that stands for the drive letter X:\n"
         "                     (for example BRINDSET_DRIVE_C=/srv/bbs)\n"
         "  BRINDSET_ESC_MS    how long a lone ESC waits for the rest of a key's\n"
         "                     sequence, in milliseconds (default 25)\n"
         "  BRINDSET_FRAME_MS  how long input typed ahead is taken without showing\n"
         "                     the screen, in milliseconds (0 to 1000, default 33)\n"
         "  BRINDSET_CHARSET   the terminal's character set: utf-8, cp437 or ascii\n"
         "                     (default: UTF-8 in a UTF-8 locale, otherwise ascii)\n"
         "\n"
         "A file whose name begins with - is given with its folder (./-NAME) or\n"
         "after --.\n";
}

// GNU tools' form of a refusal: what is wrong, then where to read more.
CommandLine Refused(std::string message) {
  CommandLine out;
  // The nonzero status is also what makes RunWithoutTerminal send this text to standard error
  // rather than standard output.
  out.exitNow = true;
  out.status = kBadCommandLine;
  out.output =
      "brindset: " + std::move(message) + "\nTry 'brindset --help' for more information.\n";
  return out;
}

CommandLine Printed(std::string text) {
  CommandLine out;
  out.exitNow = true;
  out.output = std::move(text);
  return out;
}

enum class Option : std::uint8_t {
  Help,
  Version,
  Check,
  Show,
  Get,
  Set,
  Apply,
  Quiet,
  Strict,
  Json,
  DryRun,
  Create
};

// Every option the program knows: its short form (empty when it has none)
// and its long form.
struct OptionRow {
  std::string_view shortForm;
  std::string_view longForm;
  Option option;
};
constexpr OptionRow kOptions[] = {
    {"-h", "--help", Option::Help},    {"-V", "--version", Option::Version},
    {"", "--check", Option::Check},    {"", "--show", Option::Show},
    {"", "--get", Option::Get},        {"", "--set", Option::Set},
    {"", "--apply", Option::Apply},    {"-q", "--quiet", Option::Quiet},
    {"", "--strict", Option::Strict},  {"", "--json", Option::Json},
    {"", "--dry-run", Option::DryRun}, {"", "--create", Option::Create},
};

// The options that choose a file mode: one at most.
struct ModeRow {
  Option option;
  Mode mode;
  std::string_view name;
};
constexpr ModeRow kModes[] = {
    {Option::Check, Mode::Check, "--check"}, {Option::Show, Mode::Show, "--show"},
    {Option::Get, Mode::Get, "--get"},       {Option::Set, Mode::Set, "--set"},
    {Option::Apply, Mode::Apply, "--apply"},
};

// The options that belong to some modes only, and how a refusal says so.
struct CompanionRow {
  Option option;
  std::vector<Mode> modes;
  std::string_view refusal;
};
const CompanionRow kCompanions[] = {
    {Option::Quiet, {Mode::Check}, "-q, --quiet and --strict are options of --check"},
    {Option::Strict, {Mode::Check}, "-q, --quiet and --strict are options of --check"},
    {Option::Json, {Mode::Show}, "--json is an option of --show"},
    {Option::DryRun,
     {Mode::Set, Mode::Apply},
     "--dry-run and --create are options of --set and --apply"},
    {Option::Create,
     {Mode::Set, Mode::Apply},
     "--dry-run and --create are options of --set and --apply"},
};

// How many names a mode takes: at least, at most, and the refusal.
struct NameCount {
  Mode mode;
  std::size_t least;
  std::size_t most;
  std::string_view refusal;
};
constexpr std::size_t kAny = SIZE_MAX;
constexpr NameCount kNameCounts[] = {
    {Mode::Check, 0, kAny, ""},
    {Mode::Show, 1, 1, "--show takes one FILE"},
    {Mode::Get, 1, kAny, "--get takes a configuration FILE and the KEYs to print"},
    {Mode::Set, 2, kAny, "--set takes a configuration FILE and one KEY=VALUE or more"},
    {Mode::Apply, 1, 2, "--apply takes a FILE and at most one DOCUMENT"},
};

// Matches whole words only: "-qh" is not split into two options and "--che" is not completed. The
// pointer leads into the constant table, so it stays valid.
const OptionRow* FindOption(std::string_view word) {
  for (const OptionRow& row : kOptions) {
    // An empty short form must not be compared, or an empty word would match the row of --check.
    if (word == row.longForm || (!row.shortForm.empty() && word == row.shortForm)) return &row;
  }
  return nullptr;
}

// A word that is an option, or asks to be one: it begins with '-' and is
// more than the dash alone (which, as GNU tools have it, is a name).
bool IsOptionWord(std::string_view word) { return word.size() > 1 && word[0] == '-'; }

// The words of the command line sorted: the options, wherever they stand
// before a "--", and the names; an empty word is no name.
struct Words {
  std::vector<Option> options;
  std::vector<std::string> names;
  std::string unknown;  // the first word that looks like an option and is none
};

// Goes through all the words even after an unknown one, so the caller decides what to do about it.
// For example, "--check -- -q" gives the option Check and the name "-q".
Words SortWords(int argc, char** argv) {
  Words words;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    // Only the first "--" ends the options; a second one falls through to the names.
    if (!optionsEnded && word == kEndOfOptions) {
      optionsEnded = true;
    } else if (!optionsEnded && IsOptionWord(word)) {
      const OptionRow* row = FindOption(word);
      if (row != nullptr) words.options.push_back(row->option);
      // Keeps the first unknown word, so the refusal names the leftmost mistake.
      if (row == nullptr && words.unknown.empty()) words.unknown = word;
    } else if (!word.empty()) {
      // A lone "-" lands here too, as does every nonempty word after "--".
      words.names.push_back(word);
    }
  }
  return words;
}

// Asks only for presence, so an option given twice counts the same as once.
bool Has(const Words& words, Option option) {
  for (Option o : words.options) {
    if (o == option) return true;
  }
  return false;
}

bool Contains(const std::vector<Mode>& modes, Mode mode) {
  for (Mode m : modes) {
    if (m == mode) return true;
  }
  return false;
}

CommandLine FileMode(Mode mode, const Words& words) {
  for (const CompanionRow& row : kCompanions) {
    if (Has(words, row.option) && !Contains(row.modes, mode))
      return Refused(std::string(row.refusal));
  }
  for (const NameCount& count : kNameCounts) {
    const std::size_t n = words.names.size();
    if (count.mode == mode && (n < count.least || n > count.most)) {
      return Refused(std::string(count.refusal));
    }
  }
  if (mode == Mode::Get || mode == Mode::Set || mode == Mode::Apply) {
    const std::string& name = words.names.front();
    if (name.size() > kNameLimit) {
      return Refused("the file name '" + name + "' is longer than " + std::to_string(kNameLimit) +
                     " characters; give it from its folder");
    }
    if (mode != Mode::Apply && HasExtension(name, kScriptExtension)) {
      return Refused("--get and --set work on a configuration, not on the script '" + name + "'");
    }
  }
  CommandLine out;
  out.mode = mode;
  out.files = words.names;
  out.quiet = Has(words, Option::Quiet);
  out.strict = Has(words, Option::Strict);
  out.json = Has(words, Option::Json);
  out.dryRun = Has(words, Option::DryRun);
  out.create = Has(words, Option::Create);
  return out;
}

// The mode the options choose; a refusal for two.
CommandLine ChosenMode(const Words& words) {
  const ModeRow* chosen = nullptr;
  for (const ModeRow& row : kModes) {
    if (!Has(words, row.option)) continue;
    if (chosen != nullptr) {
      return Refused(std::string(chosen->name) + " and " + std::string(row.name) +
                     " cannot be given together");
    }
    chosen = &row;
  }
  if (chosen != nullptr) return FileMode(chosen->mode, words);
  for (const CompanionRow& row : kCompanions) {
    if (Has(words, row.option)) return Refused(std::string(row.refusal));
  }
  return CommandLine{};
}

CommandLine ConfigName(const Words& words) {
  CommandLine out;
  // No name is not an error: the result goes back as it was constructed, with no configuration
  // name set.
  if (words.names.empty()) return out;
  if (words.names.size() > 1) {
    // Gives the full count but quotes just the first two names, which keeps the message short for
    // a long list, such as one from a shell wildcard.
    return Refused("one configuration file at most, not " + std::to_string(words.names.size()) +
                   " ('" + words.names[0] + "', '" + words.names[1] + "')");
  }
  const std::string& name = words.names.front();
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
  // Success here can mean that the bytes are only in the stream's buffer; a failure to deliver
  // them may not show until Finish flushes.
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

// GNU tools' rule: output that could not be written is an error.
int Finish(std::FILE* out, std::FILE* err, bool written, int status, int failedStatus) {
  if (std::fflush(out) != 0 || std::ferror(out) != 0 || !written) {
    // Saved before the calls below can change it. Zero means that no reason was recorded, and EIO
    // then stands in for it.
    const int why = errno;
    (void)std::fprintf(err, "brindset: write error: %s\n", std::strerror(why != 0 ? why : EIO));
    return failedStatus;
  }
  return status;
}

// A failure of the modes themselves: what was written stays, the reason
// follows on standard error.
int Failed(std::FILE* out, std::FILE* err, const char* why) {
  // Standard error is the last place to say anything: nothing is left to
  // tell of a failure there.
  (void)std::fflush(out);
  (void)std::fprintf(err, "brindset: %s\n", why);
  return kBadCommandLine;
}

// Whether a name's last part has an extension.
bool HasAnyExtension(std::string_view name) {
  const std::size_t part = name.find_last_of("\\/:");
  const std::string_view last = part == std::string_view::npos ? name : name.substr(part + 1);
  return last.find('.') != std::string_view::npos;
}

bool Found(FileReading& files, const std::string& name) {
  std::string why;
  return LocateNamedFile(files, name, why).state == FoundFile::State::Found;
}

// A name without an extension that names no file is taken as the
// dialogues take it: NAME.DAT, else NAME.CNF; standard error says which.
std::string AsTheDialoguesTakeIt(FileReading& files, const std::string& name, const LineSink& err) {
  if (HasAnyExtension(name) || Found(files, name)) return name;
  for (std::string_view extension : {kScriptExtension, kConfigExtension}) {
    std::string named = name + std::string(extension);
    if (!Found(files, named)) continue;
    std::string note = "brindset: " + name;
    note += ": no such file; taking " + named + "\n";
    err(note);
    return named;
  }
  return name;
}

CommandLine WithNamesTaken(CommandLine args, FileReading& files, const LineSink& err) {
  if (args.mode != Mode::Show && args.mode != Mode::Check) return args;
  for (std::string& name : args.files) name = AsTheDialoguesTakeIt(files, name, err);
  return args;
}

// The modes that need the file services and standard input as well.
ModeResult RunWritingMode(const CommandLine& args, FileModeServices& services) {
  switch (args.mode) {
    case Mode::Get: return RunGetCommand(args, services);
    case Mode::Set: return RunSetCommand(args, services);
    case Mode::Apply: return RunApplyCommand(args, services);
    default: return RunShowJson(args, services);
  }
}

bool UsesFileServices(const CommandLine& args) {
  return args.mode == Mode::Get || args.mode == Mode::Set || args.mode == Mode::Apply ||
         (args.mode == Mode::Show && args.json);
}

int RunFileMode(const CommandLine& given, std::FILE* out, std::FILE* err, FileReading& files,
                DosFiles* dosFiles, RewriteFiles* rewrites, std::FILE* in) {
  Charset charset = Charset::Ascii;
  std::string error;
  if (!CharsetOfEnvironment(charset, error)) {
    (void)std::fprintf(err, "brindset: %s\n", error.c_str());
    return kBadCommandLine;
  }
  const CheckOptions options{files, charset, given.quiet, given.strict};
  bool written = true;
  const LineSink toOut = [&](std::string_view line) { written = WriteAll(out, line) && written; };
  const LineSink toErr = [&](std::string_view line) { WriteAll(err, line); };
  int status = kBadCommandLine;
  try {
    const CommandLine args = WithNamesTaken(given, files, toErr);
    if (UsesFileServices(args)) {
      if (dosFiles == nullptr || rewrites == nullptr) {
        return Failed(out, err, "this mode needs the file services");
      }
      FileModeServices services{files, *dosFiles, *rewrites, in != nullptr ? in : stdin, charset};
      const ModeResult result = RunWritingMode(args, services);
      toOut(result.out);
      toErr(result.err);
      status = result.status;
    } else if (args.mode == Mode::Check) {
      status = RunCheckCommand(args.files, options, toOut);
    } else {
      status = RunShowCommand(args.files.front(), options, toOut, toErr);
    }
  } catch (const std::bad_alloc&) {
    return Failed(out, err, "out of memory");
  } catch (const std::exception& e) {
    return Failed(out, err, e.what());
  }
  errno = 0;
  return Finish(out, err, written, status, kBadCommandLine);
}

}  // namespace

CommandLine ParseCommandLine(int argc, char** argv) {
  const Words words = SortWords(argc, argv);
  if (!words.unknown.empty()) return Refused("unknown option '" + words.unknown + "'");
  if (Has(words, Option::Help)) return Printed(Usage());
  if (Has(words, Option::Version)) return Printed(std::string("brindset ") + kVersion + "\n");
  CommandLine mode = ChosenMode(words);
  if (mode.exitNow || mode.mode != Mode::Program) return mode;
  return ConfigName(words);
}

int RunWithoutTerminal(const CommandLine& args, std::FILE* out, std::FILE* err, FileReading& files,
                       DosFiles* dosFiles, RewriteFiles* rewrites, std::FILE* in) {
  if (args.mode != Mode::Program) {
    return RunFileMode(args, out, err, files, dosFiles, rewrites, in);
  }
  if (args.status != 0) {
    (void)std::fputs(args.output.c_str(), err);
    return args.status;
  }
  errno = 0;
  const bool written = WriteAll(out, args.output);
  return Finish(out, err, written, args.status, kWriteFailed);
}
