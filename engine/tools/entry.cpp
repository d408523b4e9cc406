// The process around the command line: standard streams, arguments, and the
// failures that end it.
#include <exception>
#include <iostream>
#include <new>
#include <string_view>
#include <vector>

#include "cli.hpp"
#include "rustfmt.hpp"
#include "talvex_expand_main.h"

extern "C" int talvex_expand_main(int argc, const char* const* argv) {
  using namespace talvex::tools;
  int status = kUnusable;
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
