// Checking a long script: the time for 100,000 lines and the peak memory
// against a 10-line script, in process and through the program; and a
// chain of 3,000 scripts that branch back to the first, its time, its peak
// memory and the size of its report under a 48 MB address space.
#pragma once

void RunCheckSpeed();
