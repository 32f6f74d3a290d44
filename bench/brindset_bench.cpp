// The benchmarks: every figure with its goal. They are not tests; a loaded
// machine shows worse times. Run a group alone by naming it:
//   brindset_bench [bytes] [start] [echo] [review] [setup] [cpu] [wake] [check] [rewrite]
#include <cstdio>
#include <cstring>

#include "check_speed.h"
#include "cpu_use.h"
#include "echo_latency.h"
#include "review_throughput.h"
#include "rewrite_cost.h"
#include "screen_bytes.h"
#include "setup_floor.h"
#include "start_time.h"
#include "wakeups.h"

namespace {

struct Group {
  const char* name;
  void (*run)();
};

constexpr Group kGroups[] = {
    {"bytes", RunScreenBytes},   {"start", RunStartTime},
    {"echo", RunEchoLatency},    {"review", RunReviewThroughput},
    {"setup", RunSetup},         {"cpu", RunCpuUse},
    {"wake", RunWakeUps},        {"check", RunCheckSpeed},
    {"rewrite", RunRewriteCost}, {"folder", RunFolderSizeCost},
};

bool Chosen(const char* name, int argc, char** argv) {
  if (argc < 2) return true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    bool known = false;
    for (const Group& g : kGroups) known = known || std::strcmp(argv[i], g.name) == 0;
    if (!known) {
      (void)std::fprintf(
          stderr,
          "usage: brindset_bench [bytes] [start] [echo] [review] [setup] [cpu] [wake] "
          "[check] [rewrite]\n");
      return 2;
    }
  }
  std::printf("| figure | measured | goal | |\n|---|---|---|---|\n");
  for (const Group& g : kGroups) {
    if (Chosen(g.name, argc, argv)) g.run();
  }
  return 0;
}
