// brindset --check [FILE...]: the named configurations and scripts, or
// with no name every configuration in the working folder, every script
// that they reach, and every other script there. Each finding is one line
// in the form compilers use; one summary line comes last.
#pragma once

#include <string>
#include <vector>

#include "check/named_file.h"

// 0 when nothing was found that is an error, 1 otherwise.
int RunCheckCommand(const std::vector<std::string>& names, const CheckOptions& options,
                    const LineSink& out);
