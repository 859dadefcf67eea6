// The boardxlate program: one translation run over the command line.
#include <cstdio>

#include "driver/run.h"

int main(int argc, char** argv) {
  // The run holds the whole design, millions of records on a large board;
  // it lives off the stack and stays reachable to the end. The system takes
  // its memory back at exit: destroying the records one by one would only
  // cost time.
  static Run* const run = new Run();
  return run_translator(*run, argc, argv, stdin);
}
