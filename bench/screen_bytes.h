// Bytes sent to draw the menu and the first screen of each command.
#pragma once

void RunScreenBytes();
