// session_dump: loads sessions through the program's readers and prints
// the model in the fixed dump form (see support/session_dump.h).
#include <iostream>
#include <string>
#include <vector>

#include "model/konstanten.h"
#include "support/session_dump.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const int status = testing_support::RunSessionDump(args, std::cout, std::cerr);
  model::RESET_VARIABLEN();
  return status;
}
