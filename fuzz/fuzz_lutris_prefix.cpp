// Any bytes as a Lutris game file.  The prefix it names must either be none,
// with the buffer empty, or a terminated path inside the buffer that starts
// at the root (a "~/" taken from the home folder).  The same bytes as the
// value of a YAML key, at an indent taken from the input: the scalar is
// either none or unusable with the buffer empty, or a terminated text inside
// the buffer; and it is the same text whatever room is left past its end.
// Each is made into a buffer of the run's size and into one of a size taken
// from the input, on the heap and exactly that long.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "base/path.h"
#include "fuzz_support.h"
#include "paths/game/wine_prefixes.h"
#include "paths/game/yaml_scalar.h"

namespace {

void Prefix(const std::string& text, std::size_t capacity) {
  const std::unique_ptr<char[]> buffer(new char[capacity == 0 ? 1 : capacity]);
  std::memset(buffer.get(), 'x', capacity);
  const bool named = zorep::LutrisPrefix(text.c_str(), "/home/u", buffer.get(), capacity);
  if (!named) {
    ZOREP_FUZZ_CHECK(capacity == 0 || buffer[0] == '\0');
    return;
  }
  ZOREP_FUZZ_CHECK(capacity > 0);
  ZOREP_FUZZ_CHECK(std::memchr(buffer.get(), '\0', capacity) != nullptr);
  ZOREP_FUZZ_CHECK(buffer[0] == '/');
}

void Scalar(const std::string& text, std::size_t indent, std::size_t capacity) {
  const std::unique_ptr<char[]> buffer(new char[capacity == 0 ? 1 : capacity]);
  std::memset(buffer.get(), 'x', capacity);
  const zorep::YamlScalar answer =
      zorep::ReadYamlScalar(text.c_str(), indent, buffer.get(), capacity);
  if (answer != zorep::YamlScalar::kText) {
    ZOREP_FUZZ_CHECK(capacity == 0 || buffer[0] == '\0');
    return;
  }
  ZOREP_FUZZ_CHECK(capacity > 0);
  const void* terminator = std::memchr(buffer.get(), '\0', capacity);
  ZOREP_FUZZ_CHECK(terminator != nullptr);
  // With just the room the text needs, the same text.
  const std::size_t length = static_cast<const char*>(terminator) - buffer.get();
  const std::unique_ptr<char[]> exact(new char[length + 1]);
  ZOREP_FUZZ_CHECK(zorep::ReadYamlScalar(text.c_str(), indent, exact.get(), length + 1) ==
                   zorep::YamlScalar::kText);
  ZOREP_FUZZ_CHECK(std::strcmp(exact.get(), buffer.get()) == 0);
  // With one byte less, none.
  if (length > 0) {
    ZOREP_FUZZ_CHECK(zorep::ReadYamlScalar(text.c_str(), indent, exact.get(), length) ==
                     zorep::YamlScalar::kUnusable);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The search hands the text on as a terminated string: it ends at a NUL.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string value = text.c_str();
  const std::size_t shortCapacity = size == 0 ? 0 : (data[0] ^ data[size - 1] ^ size) % 80;
  Prefix(value, zorep::kPathCapacity);
  Prefix(value, shortCapacity);
  const std::size_t indent = size == 0 ? 0 : data[size / 2] % 8;
  Scalar(value, indent, zorep::kPathCapacity);
  Scalar(value, indent, shortCapacity);
  return 0;
}
