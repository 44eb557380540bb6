// Lines of text from a source of bytes, read through a fixed buffer: the one
// line reader of zorep, for files and for a terminal's input alike.
#pragma once

#include <cstddef>

namespace zorep {

// Where the bytes come from, in order.
struct ByteSource {
  void* context;
  // Delivers up to `capacity` bytes into `buffer`; 0 at the end and on any
  // failure.
  std::size_t (*read)(void* context, char* buffer, std::size_t capacity);
};

// Splits the bytes of a source into lines, and stops for good after `limit`
// bytes, or at a line that runs past `longestLine` bytes without its LF.  A
// source that delivers one byte at a time (a terminal) is never read past
// the line asked for.
class LineReader {
 public:
  static constexpr std::size_t kNoLongestLine = ~std::size_t{0};

  LineReader(ByteSource source, std::size_t limit, std::size_t longestLine = kNoLongestLine)
      : source_(source), left_(limit), longestLine_(longestLine) {}

  // The next line into `line`, terminated, without its LF (and without a CR
  // before it).  A line that does not fit in `capacity` - 1 bytes comes back
  // with `tooLong` set and its bytes past the room dropped; so does a line
  // that runs past `longestLine` bytes, once that many are read, and then
  // nothing more is read.  NUL bytes are kept as they are.  False at the end
  // of the input, with nothing read.
  bool Next(char* line, std::size_t capacity, std::size_t& length, bool& tooLong) {
    length = 0;
    tooLong = false;
    ended_ = false;
    bool any = false;
    std::size_t taken = 0;
    for (;;) {
      if (position_ == end_ && !Fill()) {
        break;
      }
      any = true;
      const char c = chunk_[position_++];
      if (c == '\n') {
        ended_ = true;
        break;
      }
      if (++taken > longestLine_) {
        tooLong = true;
        left_ = 0;  // the rest of an endless line is the end of the input
        position_ = end_;
        break;
      }
      if (length + 1 < capacity) {
        line[length++] = c;
      } else {
        tooLong = true;
      }
    }
    if (length > 0 && line[length - 1] == '\r') {
      --length;
    }
    if (capacity > 0) {
      line[length] = '\0';
    }
    return any;
  }

  // True when the last line came with its LF, false when the input ended
  // (or was cut) before it.
  [[nodiscard]] bool LineEnded() const { return ended_; }

 private:
  bool Fill() {
    if (left_ == 0) {
      return false;
    }
    const std::size_t wanted = left_ < sizeof chunk_ ? left_ : sizeof chunk_;
    const std::size_t got = source_.read(source_.context, chunk_, wanted);
    if (got == 0 || got > wanted) {
      return false;
    }
    left_ -= got;
    position_ = 0;
    end_ = got;
    return true;
  }

  ByteSource source_;
  std::size_t left_;
  std::size_t longestLine_;
  bool ended_ = false;
  char chunk_[4096] = {};
  std::size_t position_ = 0;
  std::size_t end_ = 0;
};

}  // namespace zorep
