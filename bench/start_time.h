// The time from start to the complete menu on a pseudo-terminal.
#pragma once

void RunStartTime();
