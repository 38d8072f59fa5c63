// The last I/O result. Every file operation of the core reports its outcome
// here (open, read, write, flush, close); FEHLER reads and clears it. As
// with a pending error, the first failure stays until it is read.
#pragma once

namespace model {

// Records the outcome of a file operation: 0 for success, else an error
// number (errno values). A success does not clear a pending failure.
void SET_IORESULT(int code);

// The pending result, cleared by reading it.
int IORESULT();

// The pending result without clearing it.
int PEEK_IORESULT();

}  // namespace model
