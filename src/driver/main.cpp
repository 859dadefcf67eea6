// The boardxlate program: one translation run over the command line.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "driver/run.h"

int main(int argc, char** argv) {
  // The run holds the whole design, millions of records on a large board;
  // it lives off the stack and stays reachable to the end. The system takes
  // its memory back at exit: destroying the records one by one would only
  // cost time.
  static Run* const run = new Run();
  // BOARDXLATE_THREADS=1 keeps the whole run in one thread.
  const char* threads = std::getenv("BOARDXLATE_THREADS");
  run->options.one_thread = threads != nullptr && std::string_view(threads) == "1";
  return run_translator(*run, argc, argv, stdin);
}
