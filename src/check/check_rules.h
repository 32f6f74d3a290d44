// Every rule that the file check applies, each one row of one table: its
// name, its level and its message. A message's %1, %2, ... stand for the
// values a finding gives it; values from a file are shown visibly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "check/visible_text.h"

enum class Level : std::uint8_t { Error, Warning, Note };

enum class Rule : std::uint8_t {
  // how the lines of a file are read
  LfLineEnd,
  CtrlZ,
  LongLine,
  ScriptStops,
  UnreadLastLine,
  EmptyScript,
  // the items of a script
  ItemTooLong,
  ItemLeadingBlank,
  CommentSemicolon,
  OrphanCheck,
  MissingCheck,
  // the fields of a "$" line
  FieldCountShort,
  FieldCountLong,
  FieldSplit,
  OtherSeparators,
  FieldTooWide,
  LengthNotDigits,
  LengthOneDigit,
  MinAboveMax,
  UnknownEditType,
  ListCheck,
  CheckNone,
  NumberNotNumber,
  KeywordTooLong,
  FlagNotYesNo,
  // access values, in scripts and configurations
  AccessNotNumber,
  AccessNotDigits,
  AccessNumberForm,
  ConferenceNotListed,
  ConferenceOrder,
  AccessEmpty,
  // files that a line names
  BranchNone,
  BranchMissing,
  NotChecked,
  OutsideBoard,
  LinkOutside,
  CannotFollow,
  // the configuration
  ConfigShort,
  ConfigLong,
  ConfigTooWide,
  DriverType,
  YesNo,
  NotANumber,
  ScriptName,
  InitialScriptEmpty,
  InitialScriptMissing,
  FileNameEmpty,
  ScreenMissing,
  LogFolderMissing,
  LogMissing,
  // the branch graph
  BranchLoop,
  UnreachedScript,
  // the file itself
  CannotRead,
  ReadFailed,
  RewriteLeftover,
  NothingToCheck,
};

struct RuleRow {
  Rule rule;
  Level level;
  std::string_view id;
  std::string_view message;
};

std::span<const RuleRow> AllRules();
const RuleRow& RowOf(Rule rule);
std::string_view LevelName(Level level);

// One finding in one file.
struct Finding {
  Rule rule;
  std::size_t line = 0;        // as an editor counts lines (a LF ends one); 0: the whole file
  std::size_t readerLine = 0;  // the reader's line it is about; 0: none
  std::vector<std::string> values;
};

// The message with its values filled in.
std::string MessageOf(const Finding& finding, Charset charset);
// "NAME:12: error: message [rule]"; a finding about the whole file stands
// at line 1, so that an editor can jump to every finding.
std::string CompilerLine(std::string_view fileName, const Finding& finding, Charset charset);
