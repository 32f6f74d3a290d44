// What the durable rewrite costs: the time of one review of a script, from
// the command's key to its new version in place, with the flushes to the
// disk and without them.
#pragma once

void RunRewriteCost();
