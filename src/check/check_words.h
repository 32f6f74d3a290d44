// A question's answer check in words, for a person to read: "answer of 3
// to 20 characters; word check for RED; when it passes: security level 20,
// daily time 60 minutes; no branch".
#pragma once

#include <string>

#include "check/answer_fields.h"

// In the file's bytes; the caller makes them visible.
std::string CheckInWords(const CheckValues& values);
