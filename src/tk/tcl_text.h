#pragma once
// Tcl 8.6 keeps text in its own variant of UTF-8: a NUL character is written
// as the two bytes C0 80, and a character beyond U+FFFF that passed through
// one of Tcl's 16-bit string operations (file names from `glob`, the file
// chooser, `string range` ...) comes back as two 3-byte surrogate halves
// (CESU-8). Neither form is valid UTF-8, and either would make config.ini
// unreadable once written there. These convert at the toolkit's border.
#include <string>
#include <string_view>

namespace tk {

// Text handed out by Tcl, as standard UTF-8: C0 80 becomes a NUL byte and
// each high+low surrogate pair becomes one 4-byte character. Everything else,
// a lone surrogate half included, stays as it is.
std::string from_tcl_text(std::string_view tcl);

// Standard UTF-8 as Tcl wants it: each NUL byte becomes C0 80, so that Tk
// parts that keep text as C strings do not cut it at the NUL.
std::string to_tcl_text(std::string_view text);

}  // namespace tk
