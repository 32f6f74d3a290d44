// Text of a file as it may reach a terminal: a control byte never goes out
// raw but as ^X (^? for 127), and a byte of the DOS code page from 128 up
// as the terminal would be sent its glyph: in UTF-8, as the code page's own
// byte, or as the nearest ASCII character.
#pragma once

#include <string>
#include <string_view>

#include "text/cp437.h"

// Bytes of a script or a configuration.
std::string Visible(std::string_view dosBytes, Charset charset);
// A Linux file name: its bytes as they are, but for the control bytes and,
// beyond ASCII, any byte that is not part of a printable UTF-8 character in
// a UTF-8 locale (every such byte in any other), which show as \xNN.
std::string VisibleName(std::string_view name, Charset charset);
