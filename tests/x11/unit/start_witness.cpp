// A program for the tests of starting programs: appends its own name (set
// when it is built) and its arguments to "started-by" in its working folder.
#include <fstream>

int main(int argc, char** argv) {
  std::ofstream out("started-by", std::ios::app);
  out << PULSATOR_WITNESS;
  for (int i = 1; i < argc; ++i) out << ' ' << argv[i];
  out << '\n';
  return 0;
}
