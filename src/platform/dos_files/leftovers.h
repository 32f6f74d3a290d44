// What a rewrite leaves beside a file when it cannot finish, and what the
// next run does with it. A version that has no other name is never
// removed: it is put under a visible name beside the file (NAME.NEW for a
// new version whose commit failed, NAME.OLD for a previous version whose
// backup could not take the backup's name), and where even that fails it
// keeps its hidden name, which the next claim of its base puts in place.
#pragma once

#include <string>
#include <string_view>

namespace leftovers {

// The extension of a version kept beside its file: NEW (then N01 to N99)
// for a new version, OLD (then O01 to O99) for a previous one.
enum class Visible { NewVersion, Previous };

// Moves the entry `hidden` of the folder to the first free name of the
// kind beside it, never over an existing name: the name it took, or empty
// when none could be had (the entry then keeps its hidden name).
std::string KeepVisible(int folderFd, const std::string& hidden, std::string_view base,
                        Visible kind);

// Sweeps the folder of the leftovers of killed runs: for each base that
// has some, while its claim is held (by this process already when it is
// `heldBase`, else taken for the sweep; a base that another run holds, or
// whose claim cannot be had, is left alone), only entries of the exact
// names the program makes, regular files of the user it runs as: a new
// version goes; a backup goes when its file still has it under another
// name (a second name, or a copy while the rewrite's new version is
// there); any other backup is the only name of a previous version (a kill
// between the commit's two renames) and takes the name BASE.BAK, or
// BASE.OLD where that name holds anything but a regular file. Abandoned
// claims of the user go.
void SweepFolder(int folderFd, const std::string* heldBase);

}  // namespace leftovers
