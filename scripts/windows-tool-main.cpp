// Stands in for talvex-expand's Rust main in the Windows build that
// scripts/toolchains makes with mingw-w64 and runs under Wine: it passes the
// arguments in UTF-8, as the Rust main does on Windows, and has no rustfmt.
#include <windows.h>

#include <string>
#include <vector>

#include "tools/talvex_expand_main.h"

extern "C" int talvex_expand_host_rustfmt(const char*, size_t, void*, void (*)(void*, const char*, size_t)) {
  return 1;  // not on PATH
}

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
    std::string argument(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, argument.data(), size, nullptr, nullptr);
    argument.pop_back();  // the terminating NUL, counted in size
    arguments.push_back(std::move(argument));
  }
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  pointers.push_back(nullptr);
  return talvex_expand_main(argc, pointers.data());
}
