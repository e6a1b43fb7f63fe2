#pragma once
// Registering many "name>path" rows (the quick search's hits) as books with
// one read, one check of the new lines and one write of config.ini.
#include <cstddef>
#include <string>
#include <vector>

class corvane;

namespace books {

struct row_registration {
  bool written = false;             // false: the write failed and was reported
  std::size_t registered = 0;       // rows written as book lines
  std::vector<std::string> refused; // one text per row left out: the row and why
};

// Each row is cut at its first ">" into display name and path. An empty name
// or path gets the warning box of a single addition (over `window`, which
// takes the focus back); a row without ">" or with a value that would not
// read back is left out and named in `refused`. The rows that pass are
// appended in order with one atomic write (config.ini is created first when
// missing), then each gets its console line. No reload, no other box.
row_registration register_book_rows(corvane& program, const std::string& window,
                                    const std::vector<std::string>& rows);

}  // namespace books
