/* Loads a DLL as Windows loads it for a program, every DLL it imports
   included, and looks up one of its exports: the msvc_dll checks run this
   under Wine on the macros' DLL built for x86_64-pc-windows-msvc.

     wine-load-library DLL EXPORT     prints "loaded", or why not */
#include <stdio.h>

/* What this needs of kernel32, declared here: the SDK's windows.h includes
   headers by names whose case differs from their files', which clang-cl on
   Linux does not find. */
__declspec(dllimport) void* __stdcall LoadLibraryA(const char* name);
__declspec(dllimport) void* __stdcall GetProcAddress(void* library, const char* name);
__declspec(dllimport) unsigned long __stdcall GetLastError(void);

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: wine-load-library DLL EXPORT\n");
    return 2;
  }
  void* library = LoadLibraryA(argv[1]);
  if (library == NULL) {
    fprintf(stderr, "cannot load %s: error %lu\n", argv[1], GetLastError());
    return 1;
  }
  if (GetProcAddress(library, argv[2]) == NULL) {
    fprintf(stderr, "%s does not export %s\n", argv[1], argv[2]);
    return 1;
  }
  puts("loaded");
  return 0;
}
