// The DOS code of a failed system call, from its errno.
#pragma once

#include "platform/dos_files.h"

// The DOS code for an errno value.
DosCode DosCodeFromErrno(int err);
// The result of the system call just made, which succeeded or not: 0, or
// the DOS code of its errno. Called right after the call, before anything
// else can change errno.
DosCode SystemResult(bool succeeded);
