#!/usr/bin/env bash
# Makes examples/ with the program itself: a board's configuration
# (BRINDLEX.CNF, by S), its initial script (BASIC.DAT, by I: a bulletin
# whose question branches to HARBOR.DAT, and a script question), that
# branch (HARBOR.DAT, by I) and a script converted from a questionnaire
# (SURVEY.DAT, by I from SURVEY.TXT), with the files they name, and the
# JSON of each (FILE.json, by --show --json). The program runs in a tmux session
# of its own, 80 by 25, and every answer is typed when its prompt shows.
#   bash tools/make-examples.sh [PROGRAM]     (build/brindset)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
program=$(realpath "${1:-build/brindset}")
[ -x "$program" ] || { echo "no program at $program (cmake --build build --target brindset)" >&2; exit 1; }
command -v tmux >/dev/null || { echo "needs tmux (apt-get install tmux)" >&2; exit 1; }

work=$(mktemp -d)
socket=brindset-examples-$$
session=board
finish() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

screen() { tmux -L "$socket" capture-pane -p -t "$session" | sed '/^ *$/d'; }

# Waits until the screen, at rest, waits after TEXT: on the last line, or
# on one of the four above an answer arrow that stands alone on it.
wait_for() {  # TEXT
  local text=$1 tries=0 now last before=""
  while ((tries++ < 200)); do
    now=$(screen)
    last=$(tail -n 1 <<<"$now")
    if [[ "$last" == *"$text"* ]] ||
      { [ "$last" = "------>" ] && tail -n 5 <<<"$now" | head -n 4 | grep -qF -- "$text"; }; then
      [ "$now" = "$before" ] && return 0
    fi
    before=$now
    sleep 0.05
  done
  echo "the program never asked for \"$text\"; its screen:" >&2
  screen >&2
  return 1
}

# At the prompt ending in TEXT, types the answer and ENTER.
answer() {  # TEXT ANSWER
  wait_for "$1"
  [ -z "$2" ] || tmux -L "$socket" send-keys -t "$session" -l -- "$2"
  tmux -L "$socket" send-keys -t "$session" Enter
}

key() {  # a menu key
  wait_for "Please Enter Your Choice ===>"
  tmux -L "$socket" send-keys -t "$session" -l -- "$1"
}

# The program's defaults for the upgrade values, the conferences, the
# expiry days and the security level after expiry: ENTER at each.
same_upgrade_rest() {
  answer "Daily d/l byte limit" ""
  answer "Enter =" ""
  answer "Days 'til registration expires" ""
  answer "Expired security level" ""
}

# A question without a check of its answer.
plain_question() {  # LABEL QUESTION MIN MAX
  answer "$1" "$2"
  answer "Minimum length of caller answer" "$3"
  answer "Maximum length of caller answer" "$4"
  answer "What type of editing would you like?" "N"
}

configuration() {
  key s
  answer "Name of Brindlex configuration file to load?" "BRINDLEX"
  answer "Do you wish to create a new one (y/n)?" "y"
  answer "Driver type" ""
  answer "Name of your BBS" "Harbor Light BBS"
  answer "write the log file if there is no upgrade?" ""
  answer "written to USERS Comment2 field?" ""
  answer "display the opening screen?" "NO"
  answer "What question would you like to ask" ""
  answer "Name and location of Welcome Screen" ""
  answer "Name and location of Closing Screen" ""
  answer "Name and location of Log file" "BRINDLEX.LOG"
  answer "Filename of your initial opening script" "BASIC"
  answer "Maximum security to enable upgrade?" "10"
  answer "Security level" "15"
  answer "Daily time limit" "60"
  same_upgrade_rest
}

initial_script() {
  key i
  answer "Name of script configuration to initilize?" "BASIC"
  answer "convert an existing PCBoard script questionaire?" "n"
  answer "Change this BULLETIN" "Welcome to Harbor Light. Please answer a few questions."
  answer "Change this bulletin COMMENT" "Callers from the harbor get more time."
  answer "Change this bulletin QUESTION" "Do you live by the harbor?"
  answer "Minimum length of caller answer" "2"
  answer "Maximum length of caller answer" "3"
  answer "What type of editing would you like?" "W"
  answer "Keyword to search for?" "YES"
  answer "branch to another script?" "YES"
  answer "Name of file to branch to" "HARBOR"  # the program adds .DAT
  answer "will you adjust caller access?" "YES"
  answer "Security level" "20"
  answer "Daily time limit" "90"
  same_upgrade_rest
  answer "Show another bulletin?" "N"
  answer "Change this script COMMENT" "Every caller answers these."
  plain_question "Change this script QUESTION" "Your city and state?" 3 40
  answer "Ask another question?" "N"
}

branch_script() {
  key i
  answer "Name of script configuration to initilize?" "HARBOR"
  answer "convert an existing PCBoard script questionaire?" "n"
  answer "Change this BULLETIN" "Harbor callers get 90 minutes a day."
  answer "Change this bulletin COMMENT" ""
  answer "Change this bulletin QUESTION" ""
  answer "Show another bulletin?" "N"
  answer "Change this script COMMENT" ""
  plain_question "Change this script QUESTION" "Your slip number?" 1 4
  answer "Ask another question?" "N"
}

# The questionnaire's questions come as the answers' defaults: ENTER
# takes each.
converted_script() {
  key i
  answer "Name of script configuration to initilize?" "SURVEY"
  answer "convert an existing PCBoard script questionaire?" "y"
  answer "Drive, Path, Name of script questionaire?" "SURVEY.TXT"
  answer "Change this BULLETIN" ""
  answer "Show another bulletin?" "N"
  plain_question "Change this script QUESTION" "" 3 40
  answer "Ask another question?" ""
  plain_question "Change this script QUESTION" "" 1 30
  answer "Ask another question?" "N"
}

# What the program reads but does not make: the questionnaire (a PCBoard
# script questionnaire, a question a line) and the door's opening and
# closing screens that the configuration names.
printf 'How did you hear of us?\r\nWhat do you sail?\r\n' >"$work/SURVEY.TXT"
printf 'Welcome to Harbor Light BBS.\r\n' >"$work/WELCOME"
printf 'Fair winds.\r\n' >"$work/CLOSE"
tmux -L "$socket" new-session -d -x 80 -y 25 -s "$session" -c "$work" \
  "env TERM=xterm LC_ALL=C.UTF-8 '$program'; echo \"status \$?\"; sleep 60"
configuration
initial_script
branch_script
converted_script
key q
wait_for "status 0"

rm -rf "$root/examples"
mkdir "$root/examples"
cp "$work"/BRINDLEX.CNF "$work"/BASIC.DAT "$work"/HARBOR.DAT "$work"/SURVEY.DAT \
  "$work"/SURVEY.TXT "$work"/WELCOME "$work"/CLOSE "$root/examples/"
# Each file of the board as JSON, as a board kept in version control keeps
# it (brindset --apply FILE FILE.json writes it again, byte for byte).
for file in BRINDLEX.CNF BASIC.DAT HARBOR.DAT SURVEY.DAT; do
  (cd "$root/examples" && "$program" --show --json "$file" >"$file.json")
done
ls -l "$root/examples"
