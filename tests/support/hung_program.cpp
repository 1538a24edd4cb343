// A test program that hangs: it makes a scratch folder, prints where it is and then loops
// without end, for the test of the scratch folders' hang watch.
#include <cstdio>

#include "tests/support/scratch_folder.h"

int main() {
  const ScratchFolder folder("hung");
  std::printf("%s\n", folder.path().c_str());
  std::fflush(stdout);
  for (volatile bool stuck = true; stuck;) {
  }
}
