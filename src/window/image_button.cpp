/*
 * Draws a picture button on a Tk canvas and wires its pointer bindings to one shared state object.
 * The constructor sizes the canvas from the photo and from the text measured in a named font,
 * draws the face as items tagged "face", then binds enter, leave, press and release. paint refills
 * every face item and switches to hover_shade while the pointer is over the button. A failure
 * after the canvas exists destroys it before rethrowing.
 */
#include "window/image_button.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tk/call.h"
#include "tk/callback.h"
#include "tk/photo.h"
#include "tk/widgets.h"
#include "window/picture.h"

namespace {

// Look of the face, in pixels.
constexpr int min_width = 140;
constexpr int side_padding = 10;
constexpr int top_padding = 8;
constexpr int bottom_padding = 8;
constexpr int picture_gap = 4;
constexpr int corner_radius = 6;

const std::string& button_font() {
  static const std::string name = "corvane_button_font";
  // made is set only after the font calls succeed, so a failed attempt is tried again next time.
  // An existing font of that name is reused as it is. The size -15 is in pixels, because Tk reads
  // negative sizes as pixels.
  static bool made = false;
  if (!made) {
    const auto existing = tk::split_list(tk::call({"font", "names"}));
    if (std::find(existing.begin(), existing.end(), name) == existing.end()) {
      const std::string family = tk::call({"font", "actual", "TkDefaultFont", "-family"});
      tk::call({"font", "create", name, "-family", family, "-size", "-15"});
    }
    made = true;
  }
  return name;
}

int to_int(const std::string& text) { return std::stoi(text); }

std::string parent_background(const std::string& parent) {
  try {
    return tk::call({parent, "cget", "-background"});
  } catch (const tk::error&) {
    return "#ffffff";  // a parent without a background of its own (ttk)
  }
}

}  // namespace

std::string hover_shade(int red, int green, int blue) {
  const int brightness = (red * 299 + green * 587 + blue * 114) / 1000;
  auto shade = [brightness](int c) {
    // Very dark faces get lighter under the pointer, others darker.
    int v = brightness < 48 ? c + (255 - c) * 20 / 100 : c * 85 / 100;
    return std::clamp(v, 0, 255);
  };
  // Brightness weights the channels 299, 587 and 114 per 1000. Red (255,0,0) gives 76, not below
  // 48, so each channel scales to 85%: 216, 0, 0, which is "#d80000". Black gives 0, so each
  // channel gains 20% of its distance to 255: 51, which is "#333333".
  return fmt::format("#{:02x}{:02x}{:02x}", shade(red), shade(green), shade(blue));
}

void prepare_image_button_texts(const std::vector<std::string>& texts) {
  // Measuring makes Tk load the font and glyphs now; the widths are thrown away.
  for (const std::string& text : texts) tk::call({"font", "measure", button_font(), text});
}

struct image_button::state {
  std::string path;
  std::string text;
  std::string fill;
  std::string corner;
  std::shared_ptr<tk::photo> photo;  // what the canvas shows; lives with the button
  std::function<void()> command;
  // hovered is set by Enter and Leave and read by paint. pressed records a button-1 press on the
  // canvas until the next release.
  bool hovered = false;
  bool pressed = false;

  // Paints the face in `color` (its hover shade while the pointer is over it).
  void paint(const std::string& color) const {
    std::string shown = color;
    if (hovered) {
      auto rgb = tk::split_list(tk::call({"winfo", "rgb", path, color}));
      // winfo rgb gives 16-bit channels, and dividing by 257 maps 0..65535 onto 0..255; for
      // example, 65535 becomes 255.
      shown = hover_shade(to_int(rgb.at(0)) / 257, to_int(rgb.at(1)) / 257, to_int(rgb.at(2)) / 257);
    }
    // One command refills all six face items, the two rectangles and the four ovals together.
    tk::call({path, "itemconfigure", "face", "-fill", shown});
  }

  // Event coordinates are relative to the canvas.
  bool inside(int x, int y) const {
    // The size is read at each call, so a canvas stretched by its geometry manager counts its
    // whole area.
    const int width = to_int(tk::call({"winfo", "width", path}));
    const int height = to_int(tk::call({"winfo", "height", path}));
    return x >= 0 && x < width && y >= 0 && y < height;
  }
};

image_button::image_button(const std::string& parent, const std::string& text,
                           std::shared_ptr<const sized_image> image, const std::string& fill_color,
                           std::function<void()> command)
    : state_(std::make_shared<state>()) {
  state& s = *state_;
  s.path = tk::child_path(parent, "image_button");
  s.text = text;
  s.command = std::move(command);
  s.corner = parent_background(parent);
  s.photo = photo_at_display_size(*image);  // the photo is all the button keeps

  const std::string& font = button_font();
  const int text_width = to_int(tk::call({"font", "measure", font, text}));
  const int line_height = to_int(tk::call({"font", "metrics", font, "-linespace"}));
  const int picture_w = s.photo->width(), picture_h = s.photo->height();
  // A 100-pixel picture with 80-pixel text needs 100 + 20 = 120, which is raised to the 140
  // minimum. The height is 8 + picture + 4 + line height + 8.
  const int w = std::max(min_width, std::max(picture_w, text_width) + 2 * side_padding);
  const int h = top_padding + picture_h + picture_gap + line_height + bottom_padding;

  // The canvas background is the corner colour, which shows only outside the rounded face.
  tk::call({"canvas", s.path, "-width", std::to_string(w), "-height", std::to_string(h),
            "-highlightthickness", "0", "-borderwidth", "0", "-background", s.corner, "-cursor",
            "hand2"});
  try {
    // The face: two crossing rectangles and four round corners.
    const int r = corner_radius, d = 2 * corner_radius;
    // One rectangle inset horizontally and one inset vertically cover all but the corners, which
    // the ovals of diameter d fill. With w 140 and h 160, they are (6,0,134,160) and
    // (0,6,140,154).
    const std::vector<std::vector<int>> rectangles{{r, 0, w - r, h}, {0, r, w, h - r}};
    const std::vector<std::vector<int>> corners{
        {0, 0, d, d}, {w - d, 0, w, d}, {0, h - d, d, h}, {w - d, h - d, w, h}};
    auto add = [&](const char* kind, const std::vector<int>& box) {
      tk::call({s.path, "create", kind, std::to_string(box[0]), std::to_string(box[1]),
                std::to_string(box[2]), std::to_string(box[3]), "-width", "0", "-outline", "",
                "-tags", "face"});
    };
    for (const auto& box : rectangles) add("rectangle", box);
    for (const auto& box : corners) add("oval", box);
    // Painting comes before storing, so a colour Tk rejects throws before fill is set.
    s.paint(fill_color);
    s.fill = fill_color;

    // The picture and the text are both centred on w/2 and anchored at their tops; the text starts
    // picture_gap below the picture.
    tk::call({s.path, "create", "image", std::to_string(w / 2), std::to_string(top_padding),
              "-anchor", "n", "-image", s.photo->name(), "-tags", "picture"});
    tk::call({s.path, "create", "text", std::to_string(w / 2),
              std::to_string(top_padding + picture_h + picture_gap), "-anchor", "n", "-text", text,
              "-fill", "black", "-font", font, "-tags", "label"});

    // Each callback captures its own copy of the shared_ptr, so the state does not depend on this
    // image_button object staying alive.
    std::shared_ptr<state> shared = state_;
    tk::bind(s.path, "<Enter>", [shared] {
      shared->hovered = true;
      shared->paint(shared->fill);
    });
    tk::bind(s.path, "<Leave>", [shared] {
      shared->hovered = false;
      shared->paint(shared->fill);
    });
    tk::bind(s.path, "<ButtonPress-1>", [shared] { shared->pressed = true; });
    // The release's own position decides: a press dragged off the button and
    // released elsewhere is no click. The script is a list of our command's
    // name and the toolkit's position fields, nothing else.
    auto on_release = [shared](const std::vector<std::string>& args) {
      const bool click =
          shared->pressed && args.size() == 2 && shared->inside(to_int(args[0]), to_int(args[1]));
      // The flag is cleared on every release, so a later release without a new press does nothing.
      shared->pressed = false;
      if (click && shared->command) shared->command();
      return std::string();
    };
    // The command is made for the canvas path. Tk substitutes %x and %y when the binding fires,
    // and they arrive as the callback's two arguments.
    const std::string release = tk::make_command(s.path, tk::callback(on_release));
    tk::call({"bind", s.path, "<ButtonRelease-1>", tk::join_list({release, "%x", "%y"})});
  } catch (...) {
    // Removes the half-built canvas with its items, so nothing partial stays under the parent
    // before the error is rethrown.
    tk::call({"destroy", s.path});
    throw;
  }
}

const std::string& image_button::path() const { return state_->path; }
const std::string& image_button::text() const { return state_->text; }
const std::string& image_button::fill_color() const { return state_->fill; }
const std::string& image_button::corner_color() const { return state_->corner; }

void image_button::set_fill_color(const std::string& color) {
  // paint runs first, so a colour Tk rejects throws and leaves the stored fill unchanged.
  state_->paint(color);
  state_->fill = color;
}

void image_button::set_corner_color(const std::string& color) {
  // Only the canvas background changes; the face items keep their fill.
  tk::call({state_->path, "configure", "-background", color});
  state_->corner = color;
}

void image_button::invoke() {
  // Calls the command directly, without the press and release check, and does nothing when the
  // command is empty.
  if (state_->command) state_->command();
}
