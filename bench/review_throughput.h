// Reviewing a long script with ENTER at every prompt: lines per second and
// peak memory, in process on the virtual console and through the program
// on a pseudo-terminal.
#pragma once

void RunReviewThroughput();
// S again and again in one program on one configuration, against `cat` of
// its output.
void RunSetupThroughput();
