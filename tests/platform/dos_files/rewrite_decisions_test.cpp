// The decisions of whether a rewrite can work, over facts made up here:
// no root, no mount, no file of any kind is needed to try them all.
#include "platform/dos_files/rewrite_decisions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

namespace {

constexpr uid_t kMe = 1000;
constexpr uid_t kOther = 2000;

EntryFacts Folder() {
  EntryFacts f;
  f.ok = true;
  f.dev = 1;
  f.uid = kMe;
  f.mode = S_IFDIR | 0755;
  f.mount = 7;
  return f;
}

EntryFacts File() {
  EntryFacts f = Folder();
  f.mode = S_IFREG | 0644;
  f.fixed = false;
  return f;
}

template <typename Row>
std::string RowName(const testing::TestParamInfo<Row>& info) {
  return info.param.name;
}

struct ReplacingRow {
  const char* name;
  EntryFacts folder;
  EntryFacts entry;
  uid_t me;
  Replacing replacing;
};

EntryFacts With(EntryFacts facts, void (*change)(EntryFacts&)) {
  change(facts);
  return facts;
}

const ReplacingRow kReplacing[] = {
    {"NothingThere", Folder(), EntryFacts{}, kMe, Replacing::Allowed},
    {"APlainFile", Folder(), File(), kMe, Replacing::Allowed},
    {"AFolder", Folder(), Folder(), kMe, Replacing::Refused},
    {"InAFolderThatCouldNotBeLookedAt", EntryFacts{}, File(), kMe, Replacing::Refused},
    {"OnAnotherFileSystem", Folder(), With(File(), [](EntryFacts& f) { f.dev = 2; }), kMe,
     Replacing::Refused},
    {"AMountPoint", Folder(), With(File(), [](EntryFacts& f) { f.mount = 8; }), kMe,
     Replacing::Refused},
    {"AMountToldOnlyOfTheFolder", Folder(), With(File(), [](EntryFacts& f) { f.mount.reset(); }),
     kMe, Replacing::Refused},
    {"NoMountToldAtAll", With(Folder(), [](EntryFacts& f) { f.mount.reset(); }),
     With(File(), [](EntryFacts& f) { f.mount.reset(); }), kMe, Replacing::Allowed},
    {"ImmutableOrAppendOnly", Folder(), With(File(), [](EntryFacts& f) { f.fixed = true; }), kMe,
     Replacing::Refused},
    {"AttributesUntold", Folder(), With(File(), [](EntryFacts& f) { f.fixed.reset(); }), kMe,
     Replacing::AskAttributes},
    {"NotARegularFileAsksItsAttributes", Folder(),
     With(File(), [](EntryFacts& f) { f.mode = S_IFIFO | 0644; }), kMe, Replacing::AskAttributes},
    {"AnotherUsersFileInAStickyFolder",
     With(Folder(), [](EntryFacts& f) { f.mode |= S_ISVTX, f.uid = 0; }),
     With(File(), [](EntryFacts& f) { f.uid = kOther; }), kMe, Replacing::Refused},
    {"MyFileInAStickyFolder", With(Folder(), [](EntryFacts& f) { f.mode |= S_ISVTX, f.uid = 0; }),
     File(), kMe, Replacing::Allowed},
    {"AnotherUsersFileInMyStickyFolder", With(Folder(), [](EntryFacts& f) { f.mode |= S_ISVTX; }),
     With(File(), [](EntryFacts& f) { f.uid = kOther; }), kMe, Replacing::Allowed},
    {"AnotherUsersFileInAStickyFolderForRoot",
     With(Folder(), [](EntryFacts& f) { f.mode |= S_ISVTX, f.uid = kOther; }),
     With(File(), [](EntryFacts& f) { f.uid = kOther; }), 0, Replacing::Allowed},
    {"AnotherUsersFileInAFolderThatIsNotSticky", With(Folder(), [](EntryFacts& f) { f.uid = 0; }),
     With(File(), [](EntryFacts& f) { f.uid = kOther; }), kMe, Replacing::Allowed},
};

class ReplacingAnEntry : public testing::TestWithParam<ReplacingRow> {};

TEST_P(ReplacingAnEntry, IsDecidedByItsFactsAndItsFolders) {
  const ReplacingRow& row = GetParam();
  EXPECT_EQ(ReplacingOf(row.folder, row.entry, row.me), row.replacing);
}

INSTANTIATE_TEST_SUITE_P(Rows, ReplacingAnEntry, testing::ValuesIn(kReplacing),
                         RowName<ReplacingRow>);

struct OlderBackupRow {
  const char* name;
  EntryFacts older;
  bool folderRefuses;
  bool exists;
  bool blocked;
  bool refused;
};

const OlderBackupRow kOlderBackups[] = {
    // name, the older backup's facts, its folder takes no renames, it
    // exists, it cannot be replaced, refused
    {"NoneYet", EntryFacts{}, false, false, false, false},
    {"NoneYetInAFolderThatTakesNoRenames", EntryFacts{}, true, false, false, true},
    {"AWritableFile", File(), false, true, false, false},
    {"AWritableFileInAFolderThatTakesNoRenames", File(), true, true, false, true},
    {"AFileNobodyMayWrite", With(File(), [](EntryFacts& f) { f.mode &= ~0222U; }), false, true,
     false, true},
    {"AFileOnlyItsGroupMayWrite", With(File(), [](EntryFacts& f) { f.mode = S_IFREG | 0464; }),
     false, true, false, false},
    {"AFolder", Folder(), false, true, false, true},
    {"AFifo", With(File(), [](EntryFacts& f) { f.mode = S_IFIFO | 0666; }), false, true, false,
     true},
    {"ThereButNotToBeLookedAt", EntryFacts{}, false, true, false, true},
    {"AFileThatCannotBeReplaced", File(), false, true, true, true},
};

class OlderBackup : public testing::TestWithParam<OlderBackupRow> {};

TEST_P(OlderBackup, IsReplacedOnlyWhereDosWouldDeleteIt) {
  const OlderBackupRow& row = GetParam();
  EXPECT_EQ(OlderBackupRefused(row.folderRefuses, row.exists, row.older, row.blocked), row.refused);
}

INSTANTIATE_TEST_SUITE_P(Rows, OlderBackup, testing::ValuesIn(kOlderBackups),
                         RowName<OlderBackupRow>);

struct ModeRow {
  const char* name;
  mode_t old;
  bool ownerKept;
  bool groupKept;
  mode_t kept;
};

const ModeRow kModes[] = {
    {"AllKeptLessTheType", S_IFREG | 06755, true, true, 06755},
    {"TheOwnerLostTakesTheSetAndStickyBits", S_IFREG | 07775, false, true, 0775},
    {"TheGroupLostTakesItsBitsAndTheSetBits", S_IFREG | 07775, true, false, 01705},
    {"BothLost", S_IFREG | 07777, false, false, 0707},
    {"NothingToLose", S_IFREG | 0604, false, false, 0604},
};

class ModeOfANewVersion : public testing::TestWithParam<ModeRow> {};

TEST_P(ModeOfANewVersion, KeepsWhatItsOwnerAndGroupCanGiveOn) {
  const ModeRow& row = GetParam();
  EXPECT_EQ(ModeKept(row.old, row.ownerKept, row.groupKept), row.kept);
}

INSTANTIATE_TEST_SUITE_P(Rows, ModeOfANewVersion, testing::ValuesIn(kModes), RowName<ModeRow>);

struct HiddenModeRow {
  const char* name;
  mode_t createMode, fileMode;  // what the umask leaves, the file's
  mode_t hidden;
};

const HiddenModeRow kHiddenModes[] = {
    {"AsReadableAsTheFile", 0600, S_IFREG | 0644, 0644},
    {"OnlyItsGroupMayRead", 0600, S_IFREG | 0640, 0640},
    {"NobodyElseMayRead", 0600, S_IFREG | 0600, 0600},
    {"NoWritingOrRunningIsCopied", 0600, S_IFREG | 0777, 0644},
    {"TheOwnerAlwaysReadsAndWrites", 0, S_IFREG | 0444, 0644},
    {"WhatTheUmaskLeavesStays", 0666, S_IFREG | 0600, 0666},
};

class ModeOfAHiddenFile : public testing::TestWithParam<HiddenModeRow> {};

TEST_P(ModeOfAHiddenFile, IsAsReadableAsTheFileItStandsBeside) {
  const HiddenModeRow& row = GetParam();
  EXPECT_EQ(HiddenMode(row.createMode, row.fileMode), row.hidden);
}

INSTANTIATE_TEST_SUITE_P(Rows, ModeOfAHiddenFile, testing::ValuesIn(kHiddenModes),
                         RowName<HiddenModeRow>);

struct ErrnoRow {
  const char* name;
  int err;
  bool noLinks;
};

const ErrnoRow kLinkErrors[] = {
    {"NotPermitted", EPERM, true},  {"NotSupported", EOPNOTSUPP, true},
    {"TooManyLinks", EMLINK, true}, {"AnotherDevice", EXDEV, true},
    {"NoSuchCall", ENOSYS, true},   {"AccessDenied", EACCES, false},
    {"NameTaken", EEXIST, false},   {"DiskFull", ENOSPC, false},
    {"NoSuchFile", ENOENT, false},
};

class LinkRefused : public testing::TestWithParam<ErrnoRow> {};

TEST_P(LinkRefused, MakesTheBackupACopyOnlyWhereTheFileSystemHasNoLinks) {
  const ErrnoRow& row = GetParam();
  EXPECT_EQ(HasNoLinks(row.err), row.noLinks);
}

INSTANTIATE_TEST_SUITE_P(Rows, LinkRefused, testing::ValuesIn(kLinkErrors), RowName<ErrnoRow>);

struct KindRow {
  const char* name;
  mode_t mode;
  bool special;
};

const KindRow kKinds[] = {
    {"ARegularFile", S_IFREG | 0644, false}, {"AFolder", S_IFDIR | 0755, false},
    {"AFifo", S_IFIFO | 0644, true},         {"ACharacterDevice", S_IFCHR | 0666, true},
    {"ABlockDevice", S_IFBLK | 0660, true},  {"ASocket", S_IFSOCK | 0755, true},
};

class KindOfEntry : public testing::TestWithParam<KindRow> {};

TEST_P(KindOfEntry, IsSpecialUnlessAFileOrAFolder) {
  const KindRow& row = GetParam();
  EXPECT_EQ(IsSpecialMode(row.mode), row.special);
}

INSTANTIATE_TEST_SUITE_P(Rows, KindOfEntry, testing::ValuesIn(kKinds), RowName<KindRow>);

}  // namespace
