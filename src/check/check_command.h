// brindset --check [FILE...]: the named configurations and scripts, or
// with no name every configuration in the working folder, every script
// that they reach, and every other script there. Each finding is one line
// in the form compilers use, written as soon as its file is checked; one
// summary line comes last (none when quiet).
#pragma once

#include <string>
#include <vector>

#include "check/named_file.h"

// 0 when nothing was found that is an error, 1 when something was (a
// warning too, when strict), 2 when a file could not be read or a name
// could not be followed.
int RunCheckCommand(const std::vector<std::string>& names, const CheckOptions& options,
                    const LineSink& out);
