// Checking a long script: the time for 100,000 lines and the peak memory
// against a 10-line script, in process and through the program.
#pragma once

void RunCheckSpeed();
