// How often the program wakes while it waits: idle at the menu, at a
// prompt, and during the five-second pause of a report.
#pragma once

void RunWakeUps();
