// The main menu as the program writes it, row by row, blanks included;
// the last row is the prompt, after which the cursor waits.
#pragma once

#include <string>
#include <vector>

inline const std::vector<std::string> kMenuScreen = {
    "",
    "",
    "                     Brindlex SysOp Configuration Program",
    "",
    std::string("     Brindset v") + BRINDSET_VERSION + ", " + BRINDSET_RELEASE_DATE,
    "",
    "",
    "                (S) Setup an Brindlex Configuration (.CNF)    ",
    "                (I) Initialize a new Script data (.DAT) file  ",
    "                (C) Change or Review a Script data (.DAT) file",
    "                (D) Delete a Script.dat from the directory    ",
    "                (Q) Quit Configuration Program                ",
    "",
    "",
    "                 [ S,C,I,D,Q ] Please Enter Your Choice ===> ",
};

// A row as a screen shows it: without its trailing blanks.
inline std::string Trimmed(std::string row) {
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}
