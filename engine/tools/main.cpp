// talvex-expand: prints a Rust file with the library's macros expanded.
#include <exception>
#include <iostream>
#include <new>
#include <string_view>
#include <vector>

#include "tools/cli.hpp"
#include "tools/rustfmt.hpp"

int main(int argc, char** argv) {
  using namespace talvex::tools;
  try {
    // The program name is skipped, and the views point into argv, so no argument text is copied.
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    return run(args, Console{std::cin, std::cout, std::cerr}, format_with_rustfmt);
  } catch (const std::bad_alloc&) {
    std::cerr << kToolName << ": error: out of memory\n";
  } catch (const std::exception& e) {
    std::cerr << kToolName << ": error: " << e.what() << '\n';
  }
  // Reached only after a caught exception, which therefore ends with the same status as bad
  // arguments.
  return kUnusable;
}
