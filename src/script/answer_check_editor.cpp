/*
 * Lets the operator edit one answer check, the "$" line of a script, question by question.
 * EditAnswerCheck parses LineText into Check and WorkingAccess, runs the editors that fit the
 * chosen edit type, and composes the fields back into LineText for its caller to write. A blank
 * LineText, as WriteScriptLine leaves it after a question, parses to the defaults, so new and
 * existing checks take the same path. Replies arrive in the shared Answer, and an empty one keeps
 * the old value.
 */
#include "script/answer_check_editor.h"

#include <array>
#include <string>

#include "console/furniture.h"
#include "console/prompts.h"
#include "files/file_names.h"
#include "formats/access_editor.h"
#include "formats/answer_check_rules.h"
#include "formats/script_format.h"
#include "formats/state_fields.h"
#include "text/text_utils.h"

namespace {

constexpr std::string_view kValueArrow = " ] ---> ";
constexpr std::string_view kEnterEquals = "Enter = ";

using S = ProgramState;
using C = AnswerCheck;

struct LengthStep {
  std::string_view prompt;
  StateField field;
};

constexpr LengthStep kMinLengthStep = {"   Minimum length of caller answer to accept [ Enter = ",
                                       FieldOf<&S::Check, &C::MinLength>()};
constexpr LengthStep kMaxLengthStep = {"   Maximum length of caller answer to keep [ Enter = ",
                                       FieldOf<&S::Check, &C::MaxLength>()};

constexpr std::array<std::string_view, 5> kEditTypeMenu = {
    "   Enter [W] for word checking          ", "         [D] for phone number characters",
    "         [C] for number comparison      ", "         [B] for blank answer           ",
    "     or  [N] for no checking            ",
};

// The wording of a yes/no question, by the flag it sets and the edit type.
enum class YesNo { Branch, Adjust };
// The prompt is put together as firstPart, the keyword or number, secondPart, the current YES or
// NO, and arrow.
struct YesNoWording {
  YesNo question;
  std::string_view editType;
  std::string_view firstPart;
  std::string_view secondPart;
  std::string_view arrow;
};

constexpr std::array<YesNoWording, 5> kYesNoWordings = {{
    {YesNo::Branch, kWordCheck, "   If ",
     " is found, branch to another script? [ Enter = ", kValueArrow},
    {YesNo::Branch, kNumberCheck, "   If answer is ",
     " or greater, branch to another script? [ Enter =", " ] --> "},
    {YesNo::Adjust, kWordCheck, "   If ",
     " is found, will you adjust caller access? [ Enter = ", kValueArrow},
    {YesNo::Adjust, kNumberCheck, "   Adjust access if answer equal to or greater than ",
     " ? [ Enter = ", kValueArrow},
    {YesNo::Adjust, kListCheck, "   If a match is found in",
     ".LST, adjust caller access? [ Enter = ", kValueArrow},
}};

// The wording for the current edit type; a type without one of its own
// is asked as a word check.
const YesNoWording& WordingFor(YesNo question, std::string_view editType) {
  // Remembers the word-check row as the fallback while the search goes on for an exact match. The
  // table must keep a word-check row for each question, or the final dereference would hit a null
  // pointer. A list check has no Branch row, for example, so its branch question uses the
  // word-check wording.
  const YesNoWording* word = nullptr;
  for (const YesNoWording& w : kYesNoWordings) {
    if (w.question != question) continue;
    if (w.editType == editType) return w;
    if (w.editType == kWordCheck) word = &w;
  }
  return *word;
}

void EditLength(Context& ctx, const LengthStep& step) {
  ProgramState& s = ctx.state;
  ShowLine(ctx);
  AskAnswer(ctx, Join({step.prompt, step.field.get(s), kValueArrow}).View());
  if (s.Answer.Empty()) return;
  // A leading blank resets the length to "00", unlike an empty reply, which keeps it.
  if (s.Answer.StartsWith(' ')) {
    step.field.set(s, "00");
    return;
  }
  step.field.set(s, NumberFromAnswer(s.Answer.View()).View());
}

// A reply that is not empty and does not begin with a blank replaces the
// keyword or number, as it will stand in the line; a reply with nothing
// that can stand there keeps the value.
void TakeKeywordReply(ProgramState& s) {
  if (s.Answer.Empty() || s.Answer.StartsWith(' ')) return;
  // ComposedField cuts at the first blank, ";" or ",", so "TOP SECRET" is stored as "TOP", while
  // ";A" comes back as a single blank and is ignored.
  const std::string field = ComposedField(s.Answer.View());
  if (field != " ") s.Check.KeywordOrNumber = field;
}

void ShowCurrentValue(Context& ctx, std::string_view value) {
  ShowLine(ctx, Join({kEnterEquals, value}).View());
}

// The flag refers directly into Check and changes only when the reply begins with the yes or no
// letter; any other reply leaves it alone.
void EditYesNo(Context& ctx, YesNo question, BoundedText<1>& flag) {
  ProgramState& s = ctx.state;
  ShowLine(ctx);
  // Answer first holds the YES or NO to show and then takes the reply, so the prompt must be
  // joined before AskAnswer runs.
  s.Answer = flag == kFlagYes ? "YES" : "NO";
  const YesNoWording& w = WordingFor(question, s.Check.EditType.View());
  AskAnswer(ctx, Join({w.firstPart, s.Check.KeywordOrNumber.View(), w.secondPart, s.Answer.View(),
                       w.arrow})
                     .View());
  UpperCaseInPlace(s.Answer);
  if (s.Answer.StartsWith(kFlagYes[0])) {
    flag = kFlagYes;
  } else if (s.Answer.StartsWith(kFlagNo[0])) {
    flag = kFlagNo;
  }
}

// The branch file as the operator sees it: its name before the first ".",
// nothing when it has no extension (as "NONE").
std::string_view ShownBranchName(const BoundedText<12>& file) {
  // The result is a view into the file name itself, so use it before BranchFile is assigned again.
  // "NEWS.DAT" shows as "NEWS".
  const std::size_t dot = file.View().find('.');
  return dot == std::string_view::npos ? std::string_view() : file.View().substr(0, dot);
}

// What a passed word check or comparison does: branch, adjust access.
void EditPassedCheck(Context& ctx) {
  ProgramState& s = ctx.state;
  // Each flag is tested after its own question, so the answer just given decides whether the
  // follow-up dialogue runs. Setting a flag to no does not clear the stored branch file or access
  // values; ComposeAnswerCheck still writes them.
  EditBranchFlag(ctx);
  if (s.Check.BranchFlag == kFlagYes) EditBranchFile(ctx);
  EditAdjustFlag(ctx);
  if (s.Check.AdjustFlag == kFlagYes) EditAccessAdjustment(ctx);
}

}  // namespace

void EditMinLength(Context& ctx) { EditLength(ctx, kMinLengthStep); }
void EditMaxLength(Context& ctx) { EditLength(ctx, kMaxLengthStep); }

void EditEditType(Context& ctx) {
  ProgramState& s = ctx.state;
  ShowLine(ctx);
  for (std::string_view line : kEditTypeMenu) ShowLine(ctx, line);
  AskAnswer(ctx, Join({"   What type of editing would you like? [ Enter = ",
                       s.Check.EditType.View(), kValueArrow})
                     .View());
  UpperCaseInPlace(s.Answer);
  if (s.Answer.Empty()) return;
  // A reply that is no known edit type turns checking off instead of keeping the old type.
  s.Check.EditType = IsEditType(s.Answer.View()) ? s.Answer.View() : kNoCheck;
}

void EditKeyword(Context& ctx) {
  ProgramState& s = ctx.state;
  ShowLine(ctx);
  ShowLine(ctx, "   Keyword to search for?");
  ShowLine(ctx, kNameRuler);
  ShowCurrentValue(ctx, s.Check.KeywordOrNumber.View());
  AskAnswer(ctx, kArrow);
  UpperCaseInPlace(s.Answer);
  TakeKeywordReply(s);
}

// Shares KeywordOrNumber with EditKeyword, so after a change from word check to number comparison
// the old keyword is offered as the current value, and ENTER keeps it.
void EditNumber(Context& ctx) {
  ProgramState& s = ctx.state;
  ShowLine(ctx);
  ShowLine(ctx, "   We'll check the answer to see if it is equal to or greater than your number");
  ShowLine(ctx, "   Compare answer to what number?");
  ShowLine(ctx, Ruler(8));
  ShowCurrentValue(ctx, s.Check.KeywordOrNumber.View());
  AskAnswer(ctx, kArrow);
  TakeKeywordReply(s);
}

void EditBranchFlag(Context& ctx) { EditYesNo(ctx, YesNo::Branch, ctx.state.Check.BranchFlag); }
void EditAdjustFlag(Context& ctx) { EditYesNo(ctx, YesNo::Adjust, ctx.state.Check.AdjustFlag); }

void EditBranchFile(Context& ctx) {
  ProgramState& s = ctx.state;
  ShowLine(ctx);
  ShowLine(ctx, "   Name of file to branch to ");
  ShowLine(ctx, kTextRuler);
  ShowCurrentValue(ctx, ShownBranchName(s.Check.BranchFile));
  AskAnswer(ctx, kArrow);
  UpperCaseInPlace(s.Answer);
  if (s.Answer.Empty() || s.Answer.StartsWith(' ')) return;
  // The name as it can stand in the line, then the extension.
  const std::string name = ComposedField(s.Answer.View());
  // The operator types the name without the extension, which ShownBranchName hid, so it is added
  // back here. A reply such as ";" composes to a blank and keeps the old file.
  if (name != " ") s.Check.BranchFile = name + std::string(kScriptExtension);
}

void EditAnswerCheck(Context& ctx) {
  ProgramState& s = ctx.state;
  // Parsing has to come first, because the editors below show and change only the parsed fields,
  // not the line.
  ParseAnswerCheck(ctx);
  EditMinLength(ctx);
  EditMaxLength(ctx);
  EditEditType(ctx);
  // These tests use the type just chosen in EditEditType, not the one that the line came with.
  if (s.Check.EditType == kWordCheck) EditKeyword(ctx);
  if (s.Check.EditType == kNumberCheck) EditNumber(ctx);
  if (AsksWhatAPassedCheckDoes(s.Check.EditType.View())) EditPassedCheck(ctx);
  // Parsing has taken the fields off LineText, so the line must be rebuilt before the caller
  // writes it.
  ComposeAnswerCheck(ctx);
}
