#include "check/check_command.h"

#include <map>
#include <optional>
#include <set>
#include <utility>

#include "check/check_report.h"
#include "check/config_check.h"
#include "check/script_check.h"

namespace {

// A loop's path shows at most this many names at each end.
constexpr std::size_t kPathEnds = 3;

struct ScriptNode {
  std::string shownName;
  std::vector<Branch> branches;
  std::vector<Finding> findings;  // its own, until they are reported
  bool reported = false;
};

// A script on the path of a walk, with the name by which it was reached.
struct Frame {
  std::size_t node;
  std::size_t nextBranch;
  std::string name;
  FileIdentity id;
};

class CheckRun {
 public:
  CheckRun(const CheckOptions& options, const LineSink& out)
      : options_(options), report_(options, out) {}
  void CheckNamed(const std::string& name);
  void CheckFolder();
  int Finish() { return report_.Finish(); }

 private:
  void CheckConfig(const FoundFile& file);
  std::optional<std::size_t> ScriptNodeOf(const FoundFile& file, const std::string& boundary);
  void ReportNode(std::size_t node, std::vector<Finding> more);
  void Walk(const std::string& rootName, const FoundFile& root);
  void Enter(std::vector<Frame>& path, std::map<FileIdentity, std::size_t>& onPath,
             const std::string& name, const FoundFile& file);
  std::vector<Finding> LoopsAt(std::size_t node, const std::vector<Frame>& path,
                               const std::map<FileIdentity, std::size_t>& onPath);
  bool TakeEntry(const std::string& entry, const std::map<std::string, std::string>& leftovers,
                 std::vector<FoundFile>& configs, std::vector<FoundFile>& scripts);
  // A file where a check starts: the names it holds may not leave its folder.
  std::string RootOf(const std::string& path) const { return options_.files.FolderOf(path); }

  const CheckOptions& options_;
  CheckReport report_;
  std::set<FileIdentity> seen_;
  std::map<FileIdentity, std::size_t> scripts_;
  std::vector<ScriptNode> nodes_;
  std::set<FileIdentity> reached_;
  std::set<std::pair<std::size_t, std::size_t>> loops_;  // node and line, each reported once
};

Finding FileFinding(Rule rule, std::vector<std::string> values) {
  return {rule, 0, 0, std::move(values)};
}

void CheckRun::CheckNamed(const std::string& name) {
  std::string why;
  const FoundFile found = LocateNamedFile(options_.files, name, why);
  if (found.state == FoundFile::State::LinkOutside) {
    report_.File(name, {FileFinding(Rule::LinkOutside, {"file", name})});
    return;
  }
  if (found.state != FoundFile::State::Found) {
    report_.File(name, {FileFinding(Rule::CannotRead, {why})});
    return;
  }
  if (seen_.count(found.id) > 0) return;
  if (KindOfFile(options_.files, found) == FileKind::Config) {
    CheckConfig(found);
    return;
  }
  std::optional<std::size_t> node = ScriptNodeOf(found, RootOf(found.path));
  if (node) ReportNode(*node, {});
}

void CheckRun::CheckConfig(const FoundFile& file) {
  seen_.insert(file.id);
  const std::string& path = file.path;
  ConfigFile config;
  const ReadingResult read =
      CheckConfigFile(file, AroundFile(options_.files, path, RootOf(path)), config);
  if (!read.Ok()) {
    report_.File(ShownPath(path), {FileFinding(Rule::CannotRead, {read.Why()})});
    return;
  }
  report_.File(ShownPath(path), std::move(config.findings.items));
  if (config.initialScriptFile) Walk(config.initialScript, *config.initialScriptFile);
}

// Checks a script the first time it is met; its findings wait until it
// is reported, with the loops that its branches close.
std::optional<std::size_t> CheckRun::ScriptNodeOf(const FoundFile& file,
                                                  const std::string& boundary) {
  auto known = scripts_.find(file.id);
  if (known != scripts_.end()) return known->second;
  seen_.insert(file.id);
  const std::string& path = file.path;
  ScriptFile script;
  const ReadingResult read =
      CheckScriptFile(file, AroundFile(options_.files, path, boundary), nullptr, script);
  if (!read.Ok()) {
    report_.File(ShownPath(path), {FileFinding(Rule::CannotRead, {read.Why()})});
    return std::nullopt;
  }
  nodes_.push_back(
      {ShownPath(path), std::move(script.branches), std::move(script.findings.items), false});
  scripts_[file.id] = nodes_.size() - 1;
  return nodes_.size() - 1;
}

void CheckRun::ReportNode(std::size_t index, std::vector<Finding> more) {
  ScriptNode& node = nodes_[index];
  if (node.reported) {
    if (!more.empty()) report_.More(node.shownName, std::move(more));
    return;
  }
  std::vector<Finding> findings = std::move(node.findings);
  for (Finding& finding : more) findings.push_back(std::move(finding));
  node.reported = true;
  report_.File(node.shownName, std::move(findings));
}

// The names of the path from `from` to its end and back to `target`; a
// long path keeps its first and last names and counts those between.
std::string LoopPath(const std::vector<Frame>& path, std::size_t from, const std::string& target) {
  std::string names;
  const std::size_t count = path.size() - from;
  for (std::size_t i = from; i < path.size(); ++i) {
    const std::size_t at = i - from;
    if (count > 2 * kPathEnds && at == kPathEnds) {
      names += "(" + Counted(count - 2 * kPathEnds, "more script") + ") -> ";
      i = path.size() - kPathEnds - 1;
      continue;
    }
    names += path[i].name + " -> ";
  }
  return names + target;
}

// A branch to a script on the path of the walk closes a loop: reported
// once, at that branch, with the path from that script.
std::vector<Finding> CheckRun::LoopsAt(std::size_t node, const std::vector<Frame>& path,
                                       const std::map<FileIdentity, std::size_t>& onPath) {
  std::vector<Finding> loops;
  for (const Branch& branch : nodes_[node].branches) {
    auto on = onPath.find(branch.file.id);
    if (on == onPath.end() || !loops_.insert({node, branch.line}).second) continue;
    loops.push_back({Rule::BranchLoop,
                     branch.line,
                     0,
                     {branch.target, LoopPath(path, on->second, branch.target)}});
  }
  return loops;
}

void CheckRun::Enter(std::vector<Frame>& path, std::map<FileIdentity, std::size_t>& onPath,
                     const std::string& name, const FoundFile& file) {
  reached_.insert(file.id);
  std::optional<std::size_t> node = ScriptNodeOf(file, file.boundary);
  if (!node) return;
  path.push_back({*node, 0, name, file.id});
  onPath[file.id] = path.size() - 1;
  ReportNode(*node, LoopsAt(*node, path, onPath));
}

// Depth first from the initial script along every branch to a script that
// is there, each script entered once a walk.
void CheckRun::Walk(const std::string& rootName, const FoundFile& root) {
  std::vector<Frame> path;
  std::map<FileIdentity, std::size_t> onPath;
  std::set<FileIdentity> visited = {root.id};
  Enter(path, onPath, rootName, root);
  while (!path.empty()) {
    Frame& top = path.back();
    const ScriptNode& node = nodes_[top.node];
    if (top.nextBranch == node.branches.size()) {
      onPath.erase(top.id);
      path.pop_back();
      continue;
    }
    const Branch& branch = node.branches[top.nextBranch++];
    if (onPath.count(branch.file.id) > 0 || !visited.insert(branch.file.id).second) continue;
    const Branch next = branch;  // Enter adds to the nodes that hold `branch`
    Enter(path, onPath, next.target, next.file);
  }
}

// Sorts an entry of the folder: a configuration or a script to check, or
// one that is reported as it is (a link that leads out or nowhere).
bool CheckRun::TakeEntry(const std::string& entry,
                         const std::map<std::string, std::string>& leftovers,
                         std::vector<FoundFile>& configs, std::vector<FoundFile>& scripts) {
  const bool config = HasExtension(entry, ".CNF");
  if (entry.empty() || entry[0] == '.' || (!config && !HasExtension(entry, ".DAT"))) return false;
  const FoundFile found = options_.files.Find("./" + entry, ".", ".");
  const auto leftover = leftovers.find(options_.files.RewriteBase(entry));
  if (leftover != leftovers.end()) {
    report_.More(entry, {FileFinding(Rule::RewriteLeftover, {leftover->second})});
  }
  switch (found.state) {
    case FoundFile::State::Found: (config ? configs : scripts).push_back(found); return true;
    case FoundFile::State::LinkOutside:
      report_.File(entry, {FileFinding(Rule::LinkOutside, {"file", entry})});
      return true;
    case FoundFile::State::CannotFollow:
      report_.File(entry, {FileFinding(Rule::CannotRead, {found.why})});
      return true;
    default: return false;  // a folder or a device of such a name is no file of the door's
  }
}

void CheckRun::CheckFolder() {
  std::vector<FoundFile> configs;
  std::vector<FoundFile> scripts;
  const std::vector<std::string> listed = options_.files.Entries(".");
  std::map<std::string, std::string> leftovers;  // base name -> the first hidden leftover of it
  for (const std::string& entry : listed) {
    const std::string base = options_.files.LeftoverBase(entry);
    if (!base.empty()) leftovers.emplace(base, entry);
  }
  bool any = false;
  for (const std::string& entry : listed)
    any = TakeEntry(entry, leftovers, configs, scripts) || any;
  if (!any) report_.NothingToCheck();
  for (const FoundFile& config : configs) {
    if (seen_.count(config.id) == 0) CheckConfig(config);
  }
  for (const FoundFile& script : scripts) {
    if (reached_.count(script.id) > 0) continue;
    std::optional<std::size_t> node = ScriptNodeOf(script, RootOf(script.path));
    if (node) ReportNode(*node, {FileFinding(Rule::UnreachedScript, {})});
  }
}

}  // namespace

int RunCheckCommand(const std::vector<std::string>& names, const CheckOptions& options,
                    const LineSink& out) {
  CheckRun run(options, out);
  if (names.empty()) {
    run.CheckFolder();
  } else {
    for (const std::string& name : names) run.CheckNamed(name);
  }
  return run.Finish();
}
