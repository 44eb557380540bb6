// The stack protector's guard, set before anything else of the program runs.
//
// Every function with an array or an address taken compares this value on
// its way out.  The compiler's own runtime would set it in a constructor of
// its own that asks the crypto API of advapi32 for random bytes: a library
// loaded before the process has limited where libraries are looked for, and
// so one that a file beside zorep.exe could stand in for.  Here the search is
// limited first, and the random bytes come from bcrypt.dll of the system's
// folder; where that cannot be had (Windows without the call), from what
// changes from process to process, as the system's own compilers seed theirs.
#include <windows.h>

#include <cstdint>

#include "platform/platform.h"
#include "platform/win32/system_library.h"

extern "C" {

// The two names the compiler's stack protector calls for: reserved names,
// which only the runtime may define, as this file does in its place.
// Read by every protected function: not itself protected, and set before
// the first of them returns.
std::uintptr_t __stack_chk_guard = 0x2F8A41C95E7B36D0ULL & UINTPTR_MAX;  // NOLINT

[[noreturn]] void __stack_chk_fail() {  // NOLINT
  // The stack is not to be trusted: no handler, no unwinding, no message.
  TerminateProcess(GetCurrentProcess(), STATUS_STACK_BUFFER_OVERRUN);
  __builtin_unreachable();
}
}

namespace {

std::uintptr_t GuardFromTheSystem() {
  using GenRandom = LONG(WINAPI*)(void*, PUCHAR, ULONG, ULONG);
  constexpr ULONG kSystemPreferredGenerator = 0x00000002;  // BCRYPT_USE_SYSTEM_PREFERRED_RNG
  std::uintptr_t guard = 0;
  const auto generate =
      zorep::platform::SystemFunction<GenRandom>(L"bcrypt.dll", "BCryptGenRandom");
  if (generate != nullptr &&
      generate(nullptr, reinterpret_cast<PUCHAR>(&guard), sizeof guard,
               kSystemPreferredGenerator) >= 0 &&
      guard != 0) {
    return guard;
  }
  FILETIME time;
  GetSystemTimeAsFileTime(&time);
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  guard = (static_cast<std::uintptr_t>(time.dwHighDateTime) << 16) ^ time.dwLowDateTime ^
          GetCurrentProcessId() ^ (static_cast<std::uintptr_t>(GetCurrentThreadId()) << 8) ^
          GetTickCount() ^ static_cast<std::uintptr_t>(counter.QuadPart) ^
          reinterpret_cast<std::uintptr_t>(&time);
  return guard != 0 ? guard : 0x2F8A41C95E7B36D0ULL & UINTPTR_MAX;
}

// The first of the program's constructors: the C runtime's own set-up has
// no protected function on the stack below it.
__attribute__((constructor(101), no_stack_protector)) void SetUpGuard() {
  zorep::platform::PrepareProcess();
  __stack_chk_guard = GuardFromTheSystem();
}

}  // namespace
