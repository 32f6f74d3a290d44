// Processor time while the program waits: idle at the menu, and during the
// five-second pause of a report.
#pragma once

void RunCpuUse();
