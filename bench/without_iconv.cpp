// For the what-if build zorep_without_iconv only (linked with
// -Wl,--wrap=iconv_open): every converter fails to open, so no gconv module
// is loaded and the prompts print their titles as empty texts.
#include <iconv.h>

extern "C" iconv_t __wrap_iconv_open(const char*, const char*) {
  return reinterpret_cast<iconv_t>(-1);
}
