#include "support/test_support.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/dos_files/file_claim.h"

TempFolder::TempFolder(Enter enter) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "brindset-test-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so tmpl holds the real name afterwards.
  if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
  if (enter == Enter::No) return;
  std::error_code ec;
  previous_ = std::filesystem::current_path(ec);
  std::filesystem::current_path(path_, ec);
  if (ec) {
    // A destructor only runs for a finished constructor: remove it here.
    std::filesystem::remove(path_, ec);
    throw std::runtime_error("cannot enter the temporary folder " + path_.string());
  }
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // previous_ is empty when the folder was not entered. Leaving comes first, so that the process
  // does not stay in a removed directory.
  if (!previous_.empty()) std::filesystem::current_path(previous_, ec);
  // A test may have taken the owner's rights from the folder, and remove_all could then not list
  // or empty it. Errors go to ec because a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

void TempFolder::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path_ / name, std::ios::binary);
  out << bytes;
}

std::string TempFolder::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempFolder::Exists(const std::string& name) const {
  return std::filesystem::exists(path_ / name);
}

std::vector<std::string> TempFolder::HiddenFiles(const std::string& base,
                                                 const std::string& kind) const {
  const std::string entry = fileclaim::HiddenName(
      base, kind == ".new" ? fileclaim::Kind::NewVersion : fileclaim::Kind::Backup);
  struct stat st {};
  if (lstat((path_ / entry).c_str(), &st) != 0) return {};
  return {entry};
}

int RunInChild(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    int status = 250;
    try {
      status = body();
    } catch (...) {
      status = 250;
    }
    // _exit skips the exit handlers and stream buffers copied from the test runner, which would
    // otherwise run or be written twice. Only the low 8 bits reach the parent: a body's 256 reads
    // as 0.
    _exit(status);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 252;
}

std::string UnreadInput(VirtualConsole& console) {
  std::string rest;
  // A negative value ends the loop, be it the end of input or a failure.
  for (int byte = console.ReadStdinByte(); byte >= 0; byte = console.ReadStdinByte()) {
    rest += static_cast<char>(byte);
  }
  return rest;
}

DriverChange HandshakeForBios() {
  DriverChange change;
  // The copy is taken before element 0 changes, so the two versions differ in that line alone. The
  // empty answers stand for ENTER.
  change.before.assign(17, "~");
  change.before[0] = "BIOS";
  change.after = change.before;
  change.after[0] = "HANDSHAKE";
  change.answers.assign(18, "");
  change.answers[0] = "door";
  change.answers[1] = "handshake";
  return change;
}

std::vector<std::string> SortedEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    names.push_back(e.path().filename());
  }
  // directory_iterator promises no order; sorting lets a test compare the list with a fixed one.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::pair<std::string, std::string>> FailingCallsEnv(const std::string& preload,
                                                                 const std::string& fail) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string sanitizer = asan != nullptr ? std::string(asan) + ":" : std::string();
  return {{"LD_PRELOAD", preload},
          {"BRINDSET_TEST_FAIL", fail},
          {"ASAN_OPTIONS", sanitizer + "verify_asan_link_order=0"}};
}

int OpenDescriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}
