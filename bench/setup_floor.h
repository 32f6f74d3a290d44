// S at its floor: the system calls of one S and S on tmpfs against the
// bare durable rewrite, after S against cat on the pseudo-terminal.
#pragma once

void RunSetup();
