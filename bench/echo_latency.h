// The time from a key written to the pseudo-terminal until its echo is
// on the screen.
#pragma once

void RunEchoLatency();
