#include "check/check_command.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "check/config_check.h"
#include "check/script_check.h"

namespace {

struct CheckedFile {
  std::string shownName;
  FindingList findings;
};

struct ScriptNode {
  std::size_t file;
  FileIdentity id;
  std::vector<Branch> branches;
};

// A script on the path of a walk, with the name by which it was reached.
struct Frame {
  std::size_t node;
  std::size_t nextBranch;
  std::string name;
};

class CheckRun {
 public:
  explicit CheckRun(const CheckOptions& options) : options_(options) {}
  void CheckNamed(const std::string& name);
  void CheckFolder();
  int Report(const LineSink& out);

 private:
  void CheckConfig(const std::string& path, const FileIdentity& id);
  std::optional<std::size_t> ScriptNodeOf(const std::string& path, const FileIdentity& id,
                                          const std::string& boundary);
  void Walk(const std::string& rootName, const FoundFile& root);
  void ReportLoop(const std::vector<Frame>& path, const ScriptNode& from, const Branch& branch);
  void CannotRead(const std::string& shownName, const std::string& why);
  // A file where a check starts: the names it holds may not leave its folder.
  std::string RootOf(const std::string& path) const { return options_.files.FolderOf(path); }

  const CheckOptions& options_;
  std::vector<CheckedFile> files_;
  std::set<FileIdentity> seen_;
  std::map<FileIdentity, std::size_t> scripts_;
  std::vector<ScriptNode> nodes_;
  std::set<FileIdentity> reached_;
  std::set<std::pair<std::size_t, std::size_t>> loops_;  // file and line, each reported once
};

void CheckRun::CannotRead(const std::string& shownName, const std::string& why) {
  CheckedFile file{shownName, {}};
  file.findings.Add(Rule::CannotRead, 0, 0, {why});
  files_.push_back(std::move(file));
}

void CheckRun::CheckNamed(const std::string& name) {
  std::string why;
  const FoundFile found = LocateNamedFile(options_.files, name, why);
  if (found.state != FoundFile::State::Found) {
    CannotRead(name, why);
    return;
  }
  if (seen_.count(found.id) > 0) return;
  if (KindOfFile(options_.files, found.path) == FileKind::Config) {
    CheckConfig(found.path, found.id);
    return;
  }
  ScriptNodeOf(found.path, found.id, RootOf(found.path));
}

void CheckRun::CheckConfig(const std::string& path, const FileIdentity& id) {
  seen_.insert(id);
  ConfigFile config;
  std::string why;
  if (!CheckConfigFile(path, AroundFile(options_.files, path, RootOf(path)), config, why)) {
    CannotRead(ShownPath(path), why);
    return;
  }
  files_.push_back({ShownPath(path), std::move(config.findings)});
  if (config.initialScriptFile) Walk(config.initialScript, *config.initialScriptFile);
}

std::optional<std::size_t> CheckRun::ScriptNodeOf(const std::string& path, const FileIdentity& id,
                                                  const std::string& boundary) {
  auto known = scripts_.find(id);
  if (known != scripts_.end()) return known->second;
  seen_.insert(id);
  ScriptFile script;
  std::string why;
  if (!CheckScriptFile(path, AroundFile(options_.files, path, boundary), false, script, why)) {
    CannotRead(ShownPath(path), why);
    return std::nullopt;
  }
  files_.push_back({ShownPath(path), std::move(script.findings)});
  nodes_.push_back({files_.size() - 1, id, std::move(script.branches)});
  scripts_[id] = nodes_.size() - 1;
  return nodes_.size() - 1;
}

// Depth first from the initial script along every branch to a script that
// is there; a branch to a script already on the path closes a loop.
void CheckRun::Walk(const std::string& rootName, const FoundFile& root) {
  std::vector<Frame> path;
  std::set<FileIdentity> onPath;
  std::set<FileIdentity> visited;
  auto enter = [&](const std::string& name, const std::string& file, const std::string& boundary,
                   const FileIdentity& id) {
    std::optional<std::size_t> node = ScriptNodeOf(file, id, boundary);
    visited.insert(id);
    reached_.insert(id);
    if (!node) return;
    path.push_back({*node, 0, name});
    onPath.insert(id);
  };
  enter(rootName, root.path, root.boundary, root.id);
  while (!path.empty()) {
    Frame& top = path.back();
    const ScriptNode& node = nodes_[top.node];
    if (top.nextBranch == node.branches.size()) {
      onPath.erase(node.id);
      path.pop_back();
      continue;
    }
    const Branch branch = node.branches[top.nextBranch++];
    if (onPath.count(branch.id) > 0) {
      ReportLoop(path, node, branch);
    } else if (visited.count(branch.id) == 0) {
      enter(branch.target, branch.path, branch.boundary, branch.id);
    }
  }
}

void CheckRun::ReportLoop(const std::vector<Frame>& path, const ScriptNode& from,
                          const Branch& branch) {
  if (!loops_.insert({from.file, branch.line}).second) return;
  std::string names;
  for (const Frame& frame : path) names += frame.name + " -> ";
  names += branch.target;
  files_[from.file].findings.Add(Rule::BranchLoop, branch.line, 0, {branch.target, names});
}

void CheckRun::CheckFolder() {
  std::vector<FoundFile> configs;
  std::vector<FoundFile> scripts;
  for (const std::string& entry : options_.files.Entries(".")) {
    const bool config = HasExtension(entry, ".CNF");
    if (!config && !HasExtension(entry, ".DAT")) continue;
    FoundFile found = options_.files.Find("./" + entry, ".", ".");
    if (found.state != FoundFile::State::Found) continue;
    found.path = "./" + entry;
    (config ? configs : scripts).push_back(found);
  }
  for (const FoundFile& config : configs) {
    if (seen_.count(config.id) == 0) CheckConfig(config.path, config.id);
  }
  for (const FoundFile& script : scripts) {
    if (reached_.count(script.id) > 0) continue;
    std::optional<std::size_t> node = ScriptNodeOf(script.path, script.id, RootOf(script.path));
    if (node) files_[nodes_[*node].file].findings.Add(Rule::UnreachedScript, 0, 0, {});
  }
}

int CheckRun::Report(const LineSink& out) {
  std::size_t counts[3] = {0, 0, 0};
  for (CheckedFile& file : files_) {
    std::stable_sort(file.findings.items.begin(), file.findings.items.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    for (const Finding& finding : file.findings.items) {
      ++counts[static_cast<std::size_t>(RowOf(finding.rule).level)];
      out(CompilerLine(file.shownName, finding, options_.charset) + "\n");
    }
  }
  out("checked " + Counted(files_.size(), "file") + ": " + Counted(counts[0], "error") + ", " +
      Counted(counts[1], "warning") + ", " + Counted(counts[2], "note") + "\n");
  return counts[0] > 0 ? 1 : 0;
}

}  // namespace

int RunCheckCommand(const std::vector<std::string>& names, const CheckOptions& options,
                    const LineSink& out) {
  CheckRun run(options);
  if (names.empty()) {
    run.CheckFolder();
  } else {
    for (const std::string& name : names) run.CheckNamed(name);
  }
  return run.Report(out);
}
