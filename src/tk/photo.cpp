/*
 * Creates a uniquely named Tk photo image from a caller's RGBA buffer and deletes that image when
 * the object dies. The counter gives each object its own name.
 */
#include "tk/photo.h"

#include <tk.h>

#include "tk/call.h"
#include "tk/interp.h"
#include "tk/ui_thread.h"

namespace tk {
namespace {
unsigned long next_photo = 0;
}

photo::photo(int width, int height, const std::uint8_t* rgba) : width_(width), height_(height) {
  name_ = "::corvane_photo" + std::to_string(++next_photo);
  call({"image", "create", "photo", name_});
  Tk_PhotoHandle handle = Tk_FindPhoto(interp(), name_.c_str());
  if (!handle) throw error("photo image " + name_ + " vanished");
  // On failure the new, empty image is deleted before throwing, so no image outlives a failed
  // constructor.
  if (Tk_PhotoSetSize(interp(), handle, width, height) != TCL_OK) {
    call({"image", "delete", name_});
    throw error("out of memory for a " + std::to_string(width) + "x" + std::to_string(height) + " picture");
  }
  Tk_PhotoImageBlock block{};
  block.pixelPtr = const_cast<unsigned char*>(rgba);
  block.width = width;
  block.height = height;
  // Four bytes per pixel read in order R, G, B, A; for a 3-pixel-wide picture, row 1 starts at
  // byte 12.
  block.pitch = width * 4;
  block.pixelSize = 4;
  block.offset[0] = 0;
  block.offset[1] = 1;
  block.offset[2] = 2;
  block.offset[3] = 3;
  if (Tk_PhotoPutBlock(interp(), handle, &block, 0, 0, width, height, TK_PHOTO_COMPOSITE_SET) != TCL_OK) {
    std::string msg = Tcl_GetStringResult(interp());
    Tcl_ResetResult(interp());
    call({"image", "delete", name_});
    throw error(msg);
  }
}

photo::~photo() {
  std::string name = name_;
  auto drop = [name] {
    try {
      call({"image", "delete", name});
    } catch (const std::exception&) {
      // The interpreter may already be gone at exit.
    }
  };
  // Off the UI thread the delete is posted there; without an interpreter nothing is left to
  // delete.
  if (on_ui_thread()) {
    drop();
  } else if (interp_exists()) {
    post_to_ui(drop);
  }
}

}  // namespace tk
