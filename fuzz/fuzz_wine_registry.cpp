// Any bytes as the system.reg of a Wine prefix.  The lookup of the game's
// folder (key Software\Kelvane\Setup, value Kz_arc) must either find nothing
// and leave the buffer empty, or give a terminated text inside the buffer;
// that text, turned into a path of the prefix, must either be refused with
// the buffer empty or start with <prefix>/dosdevices/ and a drive link.
// Both are made twice: into buffers of the run's size, and into ones of a
// size taken from the input, both on the heap and exactly that long.  The
// bytes arrive in pieces of a size also taken from the input.  The quick look
// for the key's header, through a chunk whose size is taken from the input,
// must never say no where the lookup finds the key.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "paths/game/install_folder.h"
#include "paths/game/system_reg.h"
#include "platform/platform.h"

namespace {

constexpr char kSubkey[] = "Software\\Kelvane\\Setup";
constexpr char kValueName[] = "Kz_arc";
constexpr char kPrefix[] = "/prefix";

struct Pieces {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t step;
  std::size_t position;

  static std::size_t Read(void* context, char* buffer, std::size_t capacity) {
    auto& pieces = *static_cast<Pieces*>(context);
    std::size_t count = pieces.size - pieces.position;
    count = count < capacity ? count : capacity;
    count = count < pieces.step ? count : pieces.step;
    std::memcpy(buffer, pieces.data + pieces.position, count);
    pieces.position += count;
    return count;
  }
};

void CheckPath(const char* windowsPath, std::size_t capacity) {
  const std::unique_ptr<char[]> buffer(new char[capacity]);
  std::memset(buffer.get(), 'x', capacity);
  if (!zorep::WindowsPathInPrefix(kPrefix, windowsPath, buffer.get(), capacity)) {
    ZOREP_FUZZ_CHECK(capacity == 0 || buffer[0] == '\0');
    return;
  }
  const void* terminator = std::memchr(buffer.get(), '\0', capacity);
  ZOREP_FUZZ_CHECK(terminator != nullptr);
  const std::string path(buffer.get(), static_cast<const char*>(terminator) - buffer.get());
  const std::string links = std::string(kPrefix) + "/dosdevices/";
  ZOREP_FUZZ_CHECK(path.compare(0, links.size(), links) == 0);
  // Then a drive letter, its colon, and nothing or a '/' with the rest.
  ZOREP_FUZZ_CHECK(path.size() >= links.size() + 2);
  const char drive = path[links.size()];
  ZOREP_FUZZ_CHECK(drive >= 'a' && drive <= 'z');
  ZOREP_FUZZ_CHECK(path[links.size() + 1] == ':');
  ZOREP_FUZZ_CHECK(path.size() == links.size() + 2 || path[links.size() + 2] == '/');
  ZOREP_FUZZ_CHECK(path.find('\\') == std::string::npos);
  ZOREP_FUZZ_CHECK(path.back() != '/');
}

void Lookup(const std::uint8_t* data, std::size_t size, std::size_t capacity, std::size_t step) {
  const std::unique_ptr<char[]> buffer(new char[capacity == 0 ? 1 : capacity]);
  std::memset(buffer.get(), 'x', capacity);
  Pieces pieces{data, size, step == 0 ? 1 : step, 0};
  const zorep::RegistryAnswer answer = zorep::FindRegistryString(
      zorep::ByteSource{&pieces, Pieces::Read}, kSubkey, kValueName, buffer.get(), capacity);
  // From the smallest chunk the quick look works with (79 bytes) up.
  const std::size_t chunkSize = 79 + (size == 0 ? 0 : data[size - 1] * 3 + size % 7);
  const std::unique_ptr<char[]> chunk(new char[chunkSize]);
  Pieces again{data, size, step == 0 ? 1 : step, 0};
  std::size_t start = 0;
  const bool mayHold = zorep::MayHoldRegistryKey(zorep::ByteSource{&again, Pieces::Read}, kSubkey,
                                                 chunk.get(), chunkSize, start);
  ZOREP_FUZZ_CHECK(mayHold || answer == zorep::RegistryAnswer::kNoKey);
  // Read from the header the quick look found on, the lookup gives the same answer.
  if (mayHold && capacity > 0) {
    ZOREP_FUZZ_CHECK(start < size);
    const std::unique_ptr<char[]> from(new char[capacity]);
    Pieces rest{data + start, size - start, step == 0 ? 1 : step, 0};
    const zorep::RegistryAnswer fromHeader = zorep::FindRegistryString(
        zorep::ByteSource{&rest, Pieces::Read}, kSubkey, kValueName, from.get(), capacity);
    ZOREP_FUZZ_CHECK(fromHeader == answer);
    ZOREP_FUZZ_CHECK(answer != zorep::RegistryAnswer::kString ||
                     std::strcmp(from.get(), buffer.get()) == 0);
  }
  if (answer != zorep::RegistryAnswer::kString) {
    ZOREP_FUZZ_CHECK(capacity == 0 || buffer[0] == '\0');
    return;
  }
  ZOREP_FUZZ_CHECK(capacity > 0);
  ZOREP_FUZZ_CHECK(std::memchr(buffer.get(), '\0', capacity) != nullptr);
  CheckPath(buffer.get(), zorep::kPathCapacity);
  CheckPath(buffer.get(), capacity);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Lookup(data, size, zorep::kPathCapacity, 4096);
  // A short buffer: from none at all to a little more than a path needs.
  const std::size_t shortCapacity = size == 0 ? 0 : (data[0] ^ data[size - 1] ^ size) % 80;
  Lookup(data, size, shortCapacity, size == 0 ? 1 : data[size / 2] % 17 + 1);
  return 0;
}
