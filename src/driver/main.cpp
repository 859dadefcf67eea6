// The boardxlate program: one translation run over the command line.
#include <cstdio>
#include <memory>

#include "driver/run.h"

int main(int argc, char** argv) {
  // The run holds the whole design; keep it off the stack.
  auto run = std::make_unique<Run>();
  return run_translator(*run, argc, argv, stdin);
}
