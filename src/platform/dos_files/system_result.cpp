#include "platform/dos_files/system_result.h"

#include <cerrno>

namespace {

constexpr DosCode kInsufficientMemory{8};
constexpr DosCode kDriveNotReady{21};
constexpr DosCode kGeneralFailure{31};

}  // namespace

DosCode DosCodeFromErrno(int err) {
  switch (err) {
    case 0: return dos::kOk;
    case ENOENT: return dos::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return dos::kPathNotFound;
    case EMFILE:
    case ENFILE: return dos::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ENOTEMPTY:
    case ENOSPC:
    case EDQUOT:
    case EINVAL: return dos::kAccessDenied;
    case EBADF: return dos::kInvalidHandle;
    case ENOMEM: return kInsufficientMemory;
    case EXDEV: return dos::kNotSameDevice;
    case ENXIO:
    case ENODEV: return kDriveNotReady;
    case ETXTBSY:
    case EBUSY: return dos::kSharingViolation;
    case EAGAIN: return dos::kLockViolation;
    case EEXIST: return dos::kFileExists;
    default: return kGeneralFailure;
  }
}

DosCode SystemResult(bool succeeded) { return succeeded ? DosCode() : DosCodeFromErrno(errno); }
