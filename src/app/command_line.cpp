#include "app/command_line.h"

#include <cstring>

namespace {

constexpr std::size_t kNameLimit = 12;

std::string Usage() {
  return std::string("brindset ") + kVersion +
         "\n"
         "Usage: brindset [CONFIG-FILE]\n"
         "       brindset --help | --version\n"
         "\n"
         "Sets up the registration door: its configuration file (.CNF) and its\n"
         "script data files (.DAT). Every rewritten file keeps one .BAK copy.\n"
         "\n"
         "CONFIG-FILE  the configuration file that every S command of the run\n"
         "             works on, as typed (at most 12 characters); without it,\n"
         "             S asks for a name.\n"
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
         "A file named like an option is given with its folder: ./--help\n";
}

}  // namespace

CommandLine ParseCommandLine(int argc, char** argv) {
  CommandLine out;
  // An empty word is no parameter, as on a command line split at blanks.
  if (argc < 2 || argv[1][0] == '\0') return out;
  std::string first = argv[1];
  if (first == "--help") {
    out.exitNow = true;
    out.output = Usage();
    return out;
  }
  if (first == "--version") {
    out.exitNow = true;
    out.output = std::string("brindset ") + kVersion + "\n";
    return out;
  }
  if (first.compare(0, 2, "--") == 0) {
    out.exitNow = true;
    out.status = 2;
    out.output =
        "brindset: unknown option; try --help (a file of such a name is given as ./NAME)\n";
    return out;
  }
  if (first.size() > kNameLimit) {
    // Cut to 12, the name would be another file than the one named.
    out.exitNow = true;
    out.status = 2;
    out.output = "brindset: the configuration file name is longer than " +
                 std::to_string(kNameLimit) + " characters; give a shorter name or none.\n";
    return out;
  }
  out.hasConfigName = true;
  out.configName = first;
  return out;
}
