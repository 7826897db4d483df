/*
 * Holds the help text of tallylog as one string constant and hands it out through a single
 * function. The text also states rules that the code has to keep, such as the exit codes and the
 * shortest seal accepted, so the two change together.
 */
#include "tallylog/tallylog.h"

namespace tallylog {

// The pointer is to a string literal, which lives as long as the program: a caller prints it and
// frees nothing.
const char* usageText() {
  // A raw literal, so the quotes and line breaks below go out as they stand, and a comment placed
  // among them would be printed too. The text starts on this line, right after the opening
  // parenthesis, because a line break there would put an empty line before Usage. It ends at the
  // first closing parenthesis followed by a double quote; the clock format under Settings has the
  // two the other way round and does not end it.
  return R"(Usage: tallylog list [--name W]... [--use W]... [--comment W] [--from D]
                     [--to D] [--option N] [--format text|csv]
       tallylog add --name N --use U --on T --off T [--comment C] [--force]
       tallylog amend NUMBER [--name N] [--use U] [--on T] [--off T]
                     [--comment C] [--expect-on T] [--force]
       tallylog delete NUMBER [--expect-on T]
       tallylog undo
       tallylog journal
       tallylog seal
       tallylog verify [--seal COUNT:HASH]
       tallylog --help | --version

Corrects the suite directory's ledger LOGS.PRM (or --log FILE, before or
after any subcommand) and keeps the trail of every change in its journal,
LOGS.AUD beside it; LOG-OFF journals its appends there too. An entry's
NUMBER is its place in the ledger, 1 for the first, as list shows it.

  list      the entries that tallysum report would select, numbered
  add       a period worked without logging on, appended at the end (one
            record and its journal line, as LOG-OFF appends)
  amend     the fields given replaced, every other byte kept
  delete    the entry taken out
  undo      the most recent change not yet undone reverted (again: the one
            before it)
  journal   the trail, one change a line
  seal      the ledger's state journaled; prints the seal COUNT:HASH to keep
            away from the suite directory (printed, mailed)
  verify    the journal checked line by line and the ledger against its last
            state, naming who appended each entry since; with --seal, the
            ledger rebuilt as it was at that seal (COUNT:HASH with at least
            32 hexadecimal digits); exit 1 for an edit outside the suite,
            named by the change after which it differs

Times are 2026-12-20 09:00:00 or 2026-12-20T09:00:00, within 1980 to 2099,
not after now, a log-off not before its log-on (--force takes a time those
checks refuse, never year 0 or a date that does not exist). Names and uses
take up to 8 characters, the comment 40, all in characters of code page 437.
--expect-on T refuses the change when the entry at NUMBER was not logged on
at T.

A change waits for the suite's lock (LOGS.LCK), is refused while LOGS.TMP
holds an entry being logged off or when LOGS.PRM is not as the journal last
left it, and replaces LOGS.PRM in one step: a reader sees the old ledger or
the new one.

Settings: TALLIX_CLOCK (a fixed clock, "YYYY-MM-DD HH:MM:SS").

Exit codes: 0 done; 1 refused or failed (nothing changed; a change that would
change nothing too), or verify found a difference; 2 bad arguments.

See tallylog(1).
)";
}

}  // namespace tallylog
