#include "window/about_text.h"

#include <vector>

namespace ui {

std::string about_text(std::string_view version) {
  // Every line but the first is indented by 8 blanks; the label centres each
  // line, so the indent shifts the block a little to the right.
  const std::string indent(8, ' ');
  const std::vector<std::string> lines{
      "",
      indent + "Corvane",
      indent + "版本v" + std::string(version),
      indent,
      indent + "介面靈感來自Tk",
      indent,
      indent + "特別感謝:",
      indent + "我自己",
      indent + "超慢的網路硬蝶",
      indent + "超慢的電腦",
      indent + "Corvane 專案 (被迫吉祥物)",
      indent + "Tcl/Tk (技術支持)",
      indent + "ImageMagick (同上)",
      indent + "Corvane 專案(Icon)",
      indent + "GoogleTest(Debug)",
      indent,
      indent + "Corvane 開發者 ~",
      indent,
      indent,
  };
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i != 0) text += '\n';
    text += lines[i];
  }
  return text;
}

}  // namespace ui
