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

// True when the table has one row for each value of its enumeration (the
// type of its rows' `id`, which ends in kCount) and row i holds the value
// i.  A table whose size comes from its rows, checked with this in a
// static_assert, does not compile with a row left out, added twice or out
// of place.
template <typename Row, std::size_t Count>
constexpr bool EveryRowInPlace(const Row (&rows)[Count]) {
  using Id = decltype(Row::id);
  if (Count != IndexOf(Id::kCount)) {
    return false;
  }
  for (std::size_t i = 0; i < Count; ++i) {
    if (IndexOf(rows[i].id) != i) {
      return false;
    }
  }
  return true;
}

}  // namespace zorep::ui
