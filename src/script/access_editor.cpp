/*
 * Runs the dialogue that sets the access changes stored with an answer check. Each limit or expiry
 * value appears in its own prompt, and a reply goes straight into WorkingAccess in the shared
 * state, while ENTER alone keeps the old value. The conference list goes through
 * ConferenceWorkList instead, where it is drawn as a row of X marks and read back as two-digit
 * numbers. Nothing is written to the script here.
 */
#include "script/access_editor.h"

#include <array>
#include <string>

#include "console/furniture.h"
#include "console/prompts.h"
#include "console/screen_driver.h"
#include "script/state_fields.h"
#include "text/text_utils.h"

namespace {

constexpr std::string_view kPromptEnd = " ] --> ";
// One character for each of the conferences 1 to 39 on the ruler.
constexpr std::size_t kEntryWidth = 39;
constexpr int kFirstConferenceColumn = 8;  // conference k owns column k + 8

// An access value asked on one line, with its current value in brackets.
struct AccessPrompt {
  std::string_view lead;
  StateField field;
  bool numeric;    // only the digits count, as a number of at least two digits
  bool lineAfter;  // an empty line follows the answer
};

using S = ProgramState;
using A = AccessAdjustment;

constexpr std::array<AccessPrompt, 3> kLimitPrompts = {{
    {"   Security level [ Enter = ", FieldOf<&S::WorkingAccess, &A::SecurityLevel>(), false, true},
    {"   Daily time limit [ Enter = ", FieldOf<&S::WorkingAccess, &A::DailyTimeLimit>(), false,
     true},
    {"   Daily d/l byte limit [ Enter = ", FieldOf<&S::WorkingAccess, &A::DailyByteLimit>(), false,
     true},
}};

constexpr std::array<AccessPrompt, 2> kExpiryPrompts = {{
    {"   Days 'til registration expires [ Enter = ",
     FieldOf<&S::WorkingAccess, &A::DaysUntilExpiry>(), true, true},
    {"   Expired security level [ Enter = ", FieldOf<&S::WorkingAccess, &A::ExpiredSecurityLevel>(),
     true, false},
}};

// A leading blank marks a buffer with nothing to show, so each one goes back to a single blank and
// its message does not appear again next time.
void ShowAndResetMessages(Context& ctx) {
  ProgramState& s = ctx.state;
  for (BoundedText<255>* buffer : {&s.HeadingText, &s.ErrorText, &s.FileNamePrompt}) {
    if (!buffer->StartsWith(' ')) ShowLine(ctx, buffer->View());
  }
  for (BoundedText<255>* buffer : {&s.HeadingText, &s.ErrorText, &s.FileNamePrompt}) {
    *buffer = " ";
  }
}

void AskAccessValue(Context& ctx, const AccessPrompt& p) {
  ProgramState& s = ctx.state;
  AskAnswer(ctx, Join({p.lead, p.field.get(s), kPromptEnd}).View());
  if (!s.Answer.Empty()) {
    if (p.numeric) {
      p.field.set(s, TwoDigitText(DigitsToInt(s.Answer.View())).View());
    } else {
      p.field.set(s, s.Answer.View());
    }
  }
  if (p.lineAfter) ShowLine(ctx);
}

void AskConferences(Context& ctx) {
  ProgramState& s = ctx.state;
  ShowLine(ctx, "   Additional conferences?");
  // EditConferenceList works only on ConferenceWorkList, so the list is copied in and back; after
  // an empty reply it returns unchanged.
  s.ConferenceWorkList = s.WorkingAccess.ConferenceList;
  EditConferenceList(ctx);
  s.WorkingAccess.ConferenceList = s.ConferenceWorkList;
  ShowLine(ctx);
}

// Puts an "X" in the column of every conference of the list, up to the
// first piece that names none.
void MarkListedConferences(Context& ctx) {
  const std::string_view list = ctx.state.ConferenceWorkList.View();
  for (std::size_t i = 0; i < list.size(); i += 2) {
    const BoundedText<2> piece = list.substr(i, 2);
    // The limit of 40 keeps the X within the ruler, and "~", the default of this field, marks
    // nothing.
    if (piece.Empty() || piece == "~" || !(piece < "40")) return;
    // Piece "05" gives column 13, under the 5 of the ruler, which is drawn with conference 1 in
    // column 9.
    const int column = DigitsToInt(piece.View()) + kFirstConferenceColumn;
    SetCursor(ctx, static_cast<std::uint8_t>(column), GetCursorRow(ctx));
    Write(ctx, "X");
  }
}

void RebuildConferenceList(ProgramState& s) {
  std::string list;
  for (std::size_t i = 0; i < s.ConferenceEntry.Length(); ++i) {
    // Position i stands for conference i + 1, so the reply "X X" gives "0103". A reply that is not
    // empty but has no X empties the list.
    if (s.ConferenceEntry.At(i) == 'X') {
      list += TwoDigitText(static_cast<std::int16_t>(i + 1)).View();
    }
  }
  s.ConferenceWorkList = list;
}

}  // namespace

void EditAccessAdjustment(Context& ctx) {
  ClearScreen(ctx);
  ShowAndResetMessages(ctx);
  ShowLine(ctx);
  for (const AccessPrompt& p : kLimitPrompts) AskAccessValue(ctx, p);
  AskConferences(ctx);
  for (const AccessPrompt& p : kExpiryPrompts) AskAccessValue(ctx, p);
}

void EditConferenceList(Context& ctx) {
  ProgramState& s = ctx.state;
  ShowLine(ctx, "      (M---------1---------2---------3---------)");
  ShowLine(ctx, "      (M123456789012345678901234567890123456789)");
  Write(ctx, "Enter = ");
  MarkListedConferences(ctx);
  ShowLine(ctx);
  Write(ctx, kArrow);
  s.ConferenceEntry = ReadInputLine(ctx, kEntryWidth);
  // RebuildConferenceList matches only the capital X.
  UpperCaseInPlace(s.ConferenceEntry);
  if (s.ConferenceEntry.Empty()) return;
  RebuildConferenceList(s);
}
