// The last I/O result. Every file operation of the core reports its outcome
// here (open, read, write, flush, close); FEHLER reads and clears it. As
// with a pending error, the first failure stays until it is read.
#pragma once

#include <stdexcept>
#include <string>

namespace model {

// Records the outcome of a file operation: 0 for success, else an error
// number (errno values). A success does not clear a pending failure.
void SET_IORESULT(int code);

// The pending result, cleared by reading it.
int IORESULT();

// The pending result without clearing it.
int PEEK_IORESULT();

// The input/output error a core routine raises to its caller when a file
// step fails where the caller must stop (for example a session log line
// written while no session log is open). code is the error number.
class IoError : public std::runtime_error {
 public:
  IoError(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

}  // namespace model
