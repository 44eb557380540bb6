// Any bytes as the system.reg of a Wine prefix.  The lookup of the game's
// folder (key Software\Kelvane\Setup, value Kz_arc) must either find nothing
// and leave the buffer empty, or give a terminated path inside the buffer
// that starts with <prefix>/dosdevices/ and a drive link.  The lookup is
// made twice: into a buffer of the run's size, and into one of a size taken
// from the input, both on the heap and exactly that long.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "platform/platform.h"
#include "platform/posix/wine_registry.h"

namespace {

constexpr char kSubkey[] = "Software\\Kelvane\\Setup";
constexpr char kValueName[] = "Kz_arc";

void Lookup(const std::string& prefix, std::size_t capacity) {
  zorep::platform::RegistryKey key{};
  if (!zorep::platform::OpenWineMachineKey(prefix.c_str(), kSubkey, key)) {
    return;
  }
  const std::unique_ptr<char[]> buffer(new char[capacity]);
  std::memset(buffer.get(), 'x', capacity);
  const bool found =
      zorep::platform::QueryWinePathValue(prefix.c_str(), key, kValueName, buffer.get(), capacity);
  zorep::platform::CloseWineKey(key);
  if (!found) {
    ZOREP_FUZZ_CHECK(capacity == 0 || buffer[0] == '\0');
    return;
  }
  ZOREP_FUZZ_CHECK(capacity > 0);
  const void* terminator = std::memchr(buffer.get(), '\0', capacity);
  ZOREP_FUZZ_CHECK(terminator != nullptr);
  const std::size_t length = static_cast<const char*>(terminator) - buffer.get();
  const std::string path(buffer.get(), length);
  const std::string links = prefix + "/dosdevices/";
  ZOREP_FUZZ_CHECK(path.compare(0, links.size(), links) == 0);
  // Then a drive letter, its colon, and nothing or a '/' with the rest.
  ZOREP_FUZZ_CHECK(path.size() >= links.size() + 2);
  const char drive = path[links.size()];
  ZOREP_FUZZ_CHECK(drive >= 'a' && drive <= 'z');
  ZOREP_FUZZ_CHECK(path[links.size() + 1] == ':');
  ZOREP_FUZZ_CHECK(path.size() == links.size() + 2 || path[links.size() + 2] == '/');
  ZOREP_FUZZ_CHECK(path.find('\\') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static zorep::fuzz::DescriptorWatch watch;
  static const std::string prefix = zorep::fuzz::TempFolder::Get().Folder("prefix");
  static const std::string registry = zorep::fuzz::TempFolder::Get().Child("prefix/system.reg");

  zorep::fuzz::WriteWholeFile(registry, data, size);
  Lookup(prefix, zorep::kPathCapacity);
  // A short buffer: from none at all to a little more than the prefix needs.
  const std::size_t shortCapacity =
      size == 0 ? 0 : (data[0] ^ data[size - 1] ^ size) % (prefix.size() + 64);
  Lookup(prefix, shortCapacity);
  watch.Check();
  return 0;
}
