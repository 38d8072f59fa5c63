/*
 * Keeps the first failing I/O code pending until IORESULT reads and clears it.
 */
#include "model/io_result.h"

namespace model {

namespace {
int g_ioresult = 0;
}

void SET_IORESULT(int code) {
  if (code != 0 && g_ioresult == 0) g_ioresult = code;
}

int IORESULT() {
  const int r = g_ioresult;
  g_ioresult = 0;
  return r;
}

int PEEK_IORESULT() { return g_ioresult; }

}  // namespace model
