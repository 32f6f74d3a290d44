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

// With the claim of `base` held: what a killed run of that base left,
// at the two hidden names the program gives a rewrite's files (only
// regular files; a new version only of the user the program runs as). A
// new version goes. A backup goes when its file still has it under
// another name (a second name, or a copy while the rewrite's new version
// is there); any other backup is the only name of a previous version (a
// kill between the commit's two renames): the user's takes the name
// BASE.BAK, or BASE.OLD where that name holds anything but a regular
// file; another user's is only made visible, as BASE.OLD.
void SweepBase(int folderFd, const std::string& base);

}  // namespace leftovers
