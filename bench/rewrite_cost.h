// What the durable rewrite costs: the time of one review of a script, from
// the command's key to its new version in place, with the flushes to the
// disk and without them; and what the size of the folder adds.
#pragma once

void RunRewriteCost();
// What the start, S and C cost beside 100,000 other files, in the working
// folder and in a drive folder, against the same in an empty one.
void RunFolderSizeCost();
