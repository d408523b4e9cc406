// The process around the command line: standard streams, arguments, and the
// failures that end it.
#include <cstdio>
#include <exception>
#include <iostream>
#include <new>
#include <string_view>
#include <vector>

#include "cli.hpp"
#include "rustfmt.hpp"
#include "talvex_expand_main.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

extern "C" int talvex_expand_main(int argc, const char* const* argv) {
  using namespace talvex::tools;
  int status = kUnusable;
#ifdef _WIN32
  // Windows opens standard input in text mode, which would end the source at
  // its first Ctrl-Z byte, a character a string literal may hold. Line ends
  // are the lexer's to read, as they are in a file.
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  try {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    status = run(args, Console{std::cin, std::cout, std::cerr}, format_with_rustfmt);
  } catch (const std::bad_alloc&) {
    std::cerr << kToolName << ": error: out of memory\n";
  } catch (const std::exception& e) {
    std::cerr << kToolName << ": error: " << e.what() << '\n';
  }
  // The caller may end the process without the C runtime's exit: Rust's
  // process::exit calls ExitProcess on Windows, which, with the runtime
  // linked statically, leaves what is still buffered unwritten.
  std::cout.flush();
  std::cerr.flush();
  return status;
}
