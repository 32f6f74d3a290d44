// The program-wide state that every dialogue shares, the door's
// configuration record, and the context that carries both with the
// console and the file services. Every operation takes the one context by
// reference.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>

#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/rewrite_files.h"
#include "text/bounded_text.h"

// The six access values that a passed check or an upgrade gives a caller.
struct AccessAdjustment {
  BoundedText<3> SecurityLevel = "~";
  BoundedText<3> DailyTimeLimit = "~";
  BoundedText<5> DailyByteLimit = "~";
  BoundedText<78> ConferenceList = "~";
  BoundedText<3> DaysUntilExpiry = "~";
  BoundedText<3> ExpiredSecurityLevel = "~";
};

// The fields of an answer-check ("$") line, less the access values, which
// live in WorkingAccess.
struct AnswerCheck {
  BoundedText<2> MinLength = "01";
  BoundedText<2> MaxLength = "68";
  BoundedText<1> EditType = "N";
  BoundedText<65> KeywordOrNumber = "NONE";
  BoundedText<1> AdjustFlag = "N";
  BoundedText<1> BranchFlag = "N";
  BoundedText<12> BranchFile = "NONE";
};

// A DOS text file as the run time keeps it.
struct TextFile {
  enum class Mode { Closed, Reading, Writing };
  Mode mode = Mode::Closed;
  int handle = -1;
  char buffer[512] = {};
  int bufferPos = 0;
  int bufferLen = 0;
  bool atEnd = false;   // the physical end was met
  std::string pending;  // lines written, not yet given to the system
};

struct ScreenDriverState {
  std::uint8_t ScreenRows = 25;
  std::uint8_t TextAttribute = 7;
  bool QueryRows = true;
  std::uint8_t PendingScanCode = 0;
};

// StdinLookahead when no byte was read ahead.
inline constexpr int kNoLookahead = -3;

struct ProgramState {
  BoundedText<79> Answer;
  BoundedText<255> ReplyText;
  BoundedText<255> LineText;
  BoundedText<2> Marker;
  BoundedText<12> CurrentFileName;
  BoundedText<12> BackupFileName;
  BoundedText<4> FileExtension;
  BoundedText<40> QuestionnairePath;  // empty until a path is typed
  BoundedText<79> BulletinText;
  BoundedText<79> BulletinCommentText;
  BoundedText<79> BulletinQuestionText;
  BoundedText<79> ScriptCommentText;
  BoundedText<79> ScriptQuestionText;
  AnswerCheck Check;
  AccessAdjustment WorkingAccess;
  BoundedText<78> ConferenceWorkList;
  BoundedText<39> ConferenceEntry;

  BoundedText<255> HeadingText = " ";
  BoundedText<255> ErrorText = " ";
  BoundedText<255> FileNamePrompt = " ";

  TextFile InputFile;
  TextFile OutputFile;
  TextFile QuestionnaireFile;

  DosCode LastIoResult;

  bool AbortToMenu = false;
  bool QuitRequested = false;
  bool MenuDone = false;
  bool NameAccepted = false;
  bool ItemKept = true;             // a review's leading "$" line is kept
  bool ClearBeforeQuestion = true;  // the first question starts a clean screen
  bool ContinueLoop = false;
  bool BulletinMode = true;
  bool QuestionMode = false;
  bool QuestionPhase = false;
  bool ConvertMode = false;

  ScreenDriverState Screen;
  bool InputEnded = false;            // the end-of-input mark was met
  int StdinLookahead = kNoLookahead;  // a byte read past a CR

  // The configuration file named on the command line, if any.
  bool HasConfigParameter = false;
  std::string ConfigParameter;

  // What a clean-up could not do, for standard error at the end of the run.
  std::string PutBackTrouble;
  // What standard error tells at the end of the run that is no failure (who
  // holds a claim, an owner a rewritten file could not keep).
  std::string Notices;
};

struct DoorConfig {
  BoundedText<45> DriverType;
  BoundedText<40> BbsName;
  BoundedText<3> LogWithoutUpgrade;
  BoundedText<3> WriteComment2;
  BoundedText<3> ShowOpeningScreen;
  BoundedText<40> WelcomeScreen;
  BoundedText<40> ClosingScreen;
  BoundedText<40> LogFile;
  BoundedText<12> InitialScript;
  BoundedText<3> MaxSecurity;
  AccessAdjustment StartingAccess;
  BoundedText<68> OpeningQuestion;
};

struct Context {
  Context(Console& c, DosFiles& f, RewriteFiles& r) : console(c), files(f), rewrites(r) {}
  // One object that gives both services (the Linux files, a test's).
  template <typename Both>
  requires std::derived_from<Both, DosFiles> && std::derived_from<Both, RewriteFiles> Context(
      Console& c, Both& both)
      : Context(c, static_cast<DosFiles&>(both), static_cast<RewriteFiles&>(both)) {}
  ProgramState state;
  DoorConfig config;
  Console& console;
  DosFiles& files;
  RewriteFiles& rewrites;
};
