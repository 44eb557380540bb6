// Tables that a front end keeps for an enumeration of the run (its dialogs,
// messages, questions, the causes of file failures): one row for each value,
// in the enumeration's order.
#pragma once

#include <cstddef>

namespace zorep::ui {

template <typename Id>
constexpr std::size_t IndexOf(Id id) {
  return static_cast<std::size_t>(id);
}

// True when row i holds the value i and a text.  A table declared with the
// enumeration's count of rows and checked with this in a static_assert does
// not compile with a row left out or out of place.
template <typename Row, std::size_t Count>
constexpr bool EveryRowInPlace(const Row (&rows)[Count]) {
  for (std::size_t i = 0; i < Count; ++i) {
    if (IndexOf(rows[i].id) != i || rows[i].text == nullptr) {
      return false;
    }
  }
  return true;
}

}  // namespace zorep::ui
