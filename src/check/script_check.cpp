#include "check/script_check.h"

#include <map>

#include "check/reader_lines.h"
#include "formats/answer_check_rules.h"

namespace {

// The reader's line where the review and the door stop, and the lines after it.
struct Stop {
  ReaderLine line;
  std::size_t linesAfter = 0;
};

struct ScriptWalk {
  const Surroundings& where;
  const ItemSink& items;
  ScriptFile& out;
  std::optional<ScriptItem> item;            // the last item, until the next one begins
  const ScriptLineKind* previous = nullptr;  // the line before; none at the start
  ReaderLine question;                       // the last question line, while its check is due
  const ScriptLineKind* questionKind = nullptr;
  bool checkDue = false;
  std::optional<Stop> stop;
  std::map<std::string, FoundFile> found;  // each branch target looked for once
};

ValuePlace PlaceOf(const ReaderLine& line) { return {line.editorLine, line.number}; }

void Add(ScriptWalk& w, Rule rule, const ReaderLine& line, std::vector<std::string> values = {}) {
  w.out.findings.Add(rule, line.editorLine, line.number, std::move(values));
}

// The last item is whole once another begins, or the file ends.
void PassItem(ScriptWalk& w) {
  if (w.item) w.items(*w.item);
}

void KeepItem(ScriptWalk& w, const ScriptLineKind* kind, const ReaderLine& line) {
  ++w.out.itemCount;
  if (!w.items) return;
  PassItem(w);
  if (!w.item) w.item.emplace();
  ScriptItem& item = *w.item;
  item.number = w.out.itemCount;
  item.kind = kind;
  item.readerLine = line.number;
  item.text.assign(line.text, 1);
  item.check.reset();
  item.checkReaderLine = 0;
}

void TakeItemLine(ScriptWalk& w, const ScriptLineKind& kind, const ReaderLine& line) {
  const std::string_view text = std::string_view(line.text).substr(1);
  const bool semicolon = kind.kind == LineKind::ScriptComment && !text.empty() && text[0] == ';';
  const std::size_t shown = text.size() - (semicolon ? 1 : 0);
  if (shown > ItemText::Capacity()) {
    Add(w, Rule::ItemTooLong, line, {std::string(kind.name), std::to_string(shown)});
  }
  // Whether C deletes the item shows in its first two characters (a ";"
  // that the editor drops, then a blank): only they are copied.
  if (DeletesItem(ItemTextOf(kind.marker, text.substr(0, 2)).View())) {
    Add(w, Rule::ItemLeadingBlank, line,
        {std::string(kind.name), kind.isQuestion ? " and its \"$\" line" : ""});
  }
  if (semicolon) Add(w, Rule::CommentSemicolon, line);
  KeepItem(w, &kind, line);
  w.question = line;
  w.questionKind = &kind;
  w.checkDue = kind.isQuestion;
}

std::string WhatCameBefore(const ScriptLineKind* previous) {
  if (previous == nullptr) return "the start of the file";
  if (previous->kind == LineKind::AnswerCheck) return "another \"$\" line";
  return "a " + std::string(previous->name) + " line";
}

void TakeBranch(ScriptWalk& w, const CheckValues& v, const ReaderLine& line) {
  if (v[kBranchFlag] != kFlagYes) return;
  const std::string target(v[kBranchFile]);
  if (target == kNoValue) {
    Add(w, Rule::BranchNone, line);
    return;
  }
  auto known = w.found.find(target);
  const bool first = known == w.found.end();
  if (first) known = w.found.emplace(target, FindNamedFile(target, w.where)).first;
  const FoundFile& ref = known->second;
  switch (ref.state) {
    case FoundFile::State::Found:
      if (first) w.out.branches.push_back({line.editorLine, target, ref});
      return;
    case FoundFile::State::DriveNotSet:
      Add(w, Rule::NotChecked, line, {"branch file", target, ref.variable});
      return;
    case FoundFile::State::Outside:
      Add(w, Rule::OutsideBoard, line, {"branch file", target});
      return;
    case FoundFile::State::LinkOutside:
      Add(w, Rule::LinkOutside, line, {"branch file", target});
      return;
    case FoundFile::State::CannotFollow:
      Add(w, Rule::CannotFollow, line, {"branch file", target, ref.why});
      return;
    case FoundFile::State::NotAFile:
    case FoundFile::State::Missing:
    case FoundFile::State::FolderMissing: Add(w, Rule::BranchMissing, line, {target}); return;
  }
}

void TakeCheckLine(ScriptWalk& w, const ScriptLineKind& kind, const ReaderLine& line) {
  const bool owned = w.previous != nullptr && w.previous->isQuestion;
  if (!owned) Add(w, Rule::OrphanCheck, line, {WhatCameBefore(w.previous)});
  const CheckValues values =
      CheckAnswerFields(std::string_view(line.text).substr(1), PlaceOf(line), w.out.findings);
  TakeBranch(w, values, line);
  w.checkDue = false;
  if (!owned) KeepItem(w, &kind, line);
  if (!w.items || !w.item) return;
  w.item->check.emplace(line.text, 1);
  w.item->checkReaderLine = line.number;
}

void TakeLine(ScriptWalk& w, const ReaderLine& line) {
  // Once stopped, the remaining lines are counted but no longer judged.
  if (w.stop) {
    ++w.stop->linesAfter;
    return;
  }
  // Uses the full length, since `text` holds only the part the reader keeps.
  if (line.length > kScriptLineWidth) Add(w, Rule::LongLine, line, {std::to_string(line.length)});
  const ScriptLineKind* kind = LineKindOf(line.text);
  const bool isCheck = kind != nullptr && kind->kind == LineKind::AnswerCheck;
  // This must come before the line itself is taken, because TakeItemLine overwrites the waiting
  // question. The line that stops the script also ends the wait.
  if (w.checkDue && !isCheck) {
    Add(w, Rule::MissingCheck, w.question, {std::string(w.questionKind->name)});
    w.checkDue = false;
  }
  if (kind == nullptr) {
    w.stop = Stop{line, 0};
  } else if (isCheck) {
    TakeCheckLine(w, *kind, line);
  } else {
    TakeItemLine(w, *kind, line);
  }
  w.previous = kind;
}

void FinishStop(ScriptWalk& w) {
  if (!w.stop) return;
  const ReaderLine& line = w.stop->line;
  const std::string what = line.text.empty()
                               ? "empty line"
                               : "line with the unknown marker '" + line.text.substr(0, 1) + "'";
  if (w.stop->linesAfter > 0) {
    const std::size_t after = w.stop->linesAfter;
    Add(w, Rule::ScriptStops, line,
        {what, Counted(after, "line") + (after == 1 ? " after it is" : " after it are")});
  } else if (!line.text.empty()) {
    Add(w, Rule::UnreadLastLine, line, {line.text.substr(0, 1)});
  }
}

void FinishFile(ScriptWalk& w, const ReaderLines& reader) {
  if (w.checkDue) Add(w, Rule::MissingCheck, w.question, {std::string(w.questionKind->name)});
  FinishStop(w);
  if (reader.LoneLfCount() > 0) {
    w.out.findings.Add(Rule::LfLineEnd, reader.FirstLoneLfEditorLine(),
                       reader.FirstLoneLfReaderLine(), {std::to_string(reader.LoneLfCount())});
  }
  // A Ctrl-Z that is the file's last byte is not reported. The reader's line is given as 0, which
  // ties the finding to no line of the script.
  if (reader.EndedAtCtrlZ() && reader.BytesAfterCtrlZ() > 0) {
    w.out.findings.Add(Rule::CtrlZ, reader.CtrlZEditorLine(), 0,
                       {Counted(reader.BytesAfterCtrlZ(), "byte")});
  }
  // A script that stops at its very first line has no items either and gets this finding too.
  if (w.out.itemCount == 0) w.out.findings.Add(Rule::EmptyScript, 0, 0, {});
}

}  // namespace

ReadingResult CheckScriptFile(const FoundFile& file, const Surroundings& where,
                              const ItemSink& items, ScriptFile& out) {
  ReaderLines reader(where.files);
  ReadingResult opened = reader.Open(file);
  if (!opened.Ok()) return opened;
  ScriptWalk walk{where, items, out, std::nullopt, nullptr, {}, nullptr, false, std::nullopt, {}};
  ReaderLine line;
  while (reader.Next(line)) {
    ++out.lines;
    TakeLine(walk, line);
  }
  if (walk.items) PassItem(walk);
  if (reader.ReadError().empty()) {
    FinishFile(walk, reader);
  } else {
    // A cut file is not judged as a whole: only the lines read stand.
    out.findings.Add(Rule::ReadFailed, reader.ReadErrorEditorLine(), 0, {reader.ReadError()});
  }
  return {};
}
