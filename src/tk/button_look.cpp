/*
 * Copies the button's current normal colours into its active ones; later changes to those colours
 * are not followed.
 */
#include "tk/button_look.h"

#include "tk/call.h"

namespace tk {

void keep_colours_under_mouse(const std::string& button) {
  call({button, "configure", "-activebackground", call({button, "cget", "-background"}), "-activeforeground",
        call({button, "cget", "-foreground"})});
}

}  // namespace tk
