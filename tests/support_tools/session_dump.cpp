// session_dump: loads sessions through the program's readers and prints
// the model in the fixed dump form (see support/session_dump.h).
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "model/huge_pages.h"
#include "model/konstanten.h"
#include "model/platform.h"
#include "support/session_dump.h"

#if defined(__SANITIZE_ADDRESS__)
#define QV_DUMP_TAKES_SESSION_APART 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_DUMP_TAKES_SESSION_APART 1
#endif
#endif

int main(int argc, char** argv) {
  // As the program's start-up: a save past the file size limit fails as a
  // save, it does not end the process.
  model::PROCESS_SETUP();
  // The arguments may be ten thousand file names: their table and their
  // texts are made in pages made present together, not one fault a page.
  std::vector<std::string> args;
  args.reserve(static_cast<std::size_t>(argc));
  model::TAKE_PAGES(args.data(), args.capacity() * sizeof(std::string));
  model::TAKE_HEAP_GROWTH();
  for (int i = 1; i < argc; ++i) {
    args.emplace_back(argv[i]);
    model::TAKE_HEAP_GROWTH();
  }
  const int status = testing_support::RunSessionDump(std::move(args), std::cout, std::cerr);
#ifdef QV_DUMP_TAKES_SESSION_APART
  // Under the sanitizers the session is taken apart, so that the leak
  // check sees every record go.
  model::RESET_VARIABLEN();
  return status;
#else
  // Otherwise the process ends without destroying a record at a time (a
  // tenth of the run for a large list): the system takes the memory back
  // whole. Everything written is flushed first.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(status);
#endif
}
