// Process entry of the runner.
#include <cstdio>

int main(int, char**) {
  std::printf("Tamsil Runner v%d.%d(%d)[r%d]\n", 1, 0, 0, 0);
  std::fprintf(stderr, "No game data: this build has no embedded game data and no data.win.\n");
  return 1;
}
