/* ProcessPrng, which Rust's standard library for Windows draws its random
   numbers from, for Wine 8 (Debian 12), whose bcryptprimitives.dll is
   missing: the wine check builds this as that DLL beside the Windows
   build of talvex-expand it runs under Wine. Windows itself has it. */
/* ntsecapi.h uses the types of windows.h, so the order stays. */
/* clang-format off */
#include <windows.h>
#include <ntsecapi.h>
/* clang-format on */

__declspec(dllexport) BOOL WINAPI ProcessPrng(PBYTE data, SIZE_T size) {
  while (size > 0) {
    const ULONG chunk = size > 0x10000000 ? 0x10000000 : (ULONG)size;
    if (!RtlGenRandom(data, chunk)) return FALSE;
    data += chunk;
    size -= chunk;
  }
  return TRUE;
}
