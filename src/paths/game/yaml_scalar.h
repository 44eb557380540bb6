// One scalar value of a YAML block mapping, as a program that writes its
// files with PyYAML's emitter (safe_dump) leaves it: plain, single-quoted or
// double-quoted, on the key's line or folded onto the lines after it.  That
// is all the YAML that zorep reads (the prefix of a Lutris game file), so no
// YAML library is needed for it.
//
// What is decoded, as YAML defines it:
//   plain          'prefix: /a b' is "/a b"; a comment (" #") ends it; "~",
//                  "null", "Null", "NULL" and nothing at all are no value;
//   single-quoted  'prefix: '/it''s #1'' is "/it's #1";
//   double-quoted  the escapes \\ \" \/ \t (and a tab) \n \r \a \b \e \f \v
//                  \0 \  \N \_ \L \P \xXX \uXXXX \UXXXXXXXX, each a
//                  character (written as UTF-8); U+DC80 to U+DCFF stand for
//                  the bytes 0x80 to 0xFF, as Python writes the bytes of a
//                  name that are not UTF-8;
//   folded         a value goes on over the lines after the key's that are
//                  indented deeper, and over empty lines between them.  A
//                  line break between two lines of text becomes a space, and
//                  each empty line a line break; the blanks around a break
//                  are dropped.  In double quotes a "\" at a line's end joins
//                  the lines with nothing between them.
#pragma once

#include <cstddef>

namespace zorep {

enum class YamlScalar {
  kNull,      // no value: nothing, or a plain ~ or null
  kText,      // the text is in the buffer (it may be empty: '' or "")
  kUnusable,  // a quote without its end, an escape that YAML does not know, a NUL
              // character, a form that is no scalar (|, >, [, {, &, *, !), or
              // a text that does not fit
};

// The scalar that starts at `value` (just after the colon of a key whose
// line is indented by `keyIndent` blanks), decoded into `text` (of
// `capacity` bytes) as UTF-8 and terminated; the buffer is empty unless the
// answer is kText.
YamlScalar ReadYamlScalar(const char* value, std::size_t keyIndent, char* text,
                          std::size_t capacity);

}  // namespace zorep
