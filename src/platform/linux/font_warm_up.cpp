#include "platform/font_warm_up.h"

#include <fontconfig/fontconfig.h>

#include <initializer_list>

namespace platform {

void warm_up_fonts() {
  if (!FcInit()) return;
  // The families the windows ask for; sorting them loads the fallback fonts'
  // character sets, which the Chinese texts need.
  for (const char* family : {"sans-serif", "Arial"}) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    if (!pattern) continue;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    if (FcFontSet* fonts = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result)) FcFontSetDestroy(fonts);
    FcPatternDestroy(pattern);
  }
}

}  // namespace platform
