// brindset --show FILE: a script as a person reads it (each item numbered
// with its kind and text, each question's check in words) or a
// configuration as its seventeen values under the labels that S shows;
// what --check finds stands under the item or value it concerns. The
// file's name is not repeated, so that two versions of a file can be set
// side by side line by line.
#pragma once

#include <string>

#include "check/named_file.h"

// 0 when the file was shown, 1 when it cannot be read (said on `err`).
int RunShowCommand(const std::string& name, const CheckOptions& options, const LineSink& out,
                   const LineSink& err);
