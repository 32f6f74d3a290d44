// The put-back of a file whose rewriting is cut short. While a rewrite is
// armed, an early end of the program (an interrupt, a failed halting test,
// input that ran out, a fault signal) puts the file back as it was.
#pragma once

#include "state/program_state.h"

// From here until DisarmRestore, an early end of the program puts
// CurrentFileName back from its backup (also after a fault signal).
void ArmRestore(Context& ctx);
void DisarmRestore(Context& ctx);
// Puts back a file whose rewriting was cut short: the incomplete new file
// goes, the backup takes its name again.
void PutFilesBack(Context& ctx);
