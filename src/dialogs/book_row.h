#pragma once
// What one row of a book window stands for: the entry it showed when it was
// made. The book lists may change under an open window (a reload, a delete
// in another window), so a row acts only while its entry still stands at the
// row's position.
#include <cstddef>
#include <string>

#include "corvane.h"

namespace dialogs {

struct book_row {
  std::string name;
  std::string path;
};

inline bool row_entry_still_at(const book_lists& lists, std::size_t position, const book_row& row) {
  return position < lists.book_name_list.size() && position < lists.book_executable_list.size() &&
         lists.book_name_list[position] == row.name &&
         lists.book_executable_list[position] == row.path;
}

}  // namespace dialogs
