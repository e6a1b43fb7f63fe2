#pragma once
// The picture button of the main window, drawn on a Tk canvas: a face with
// rounded corners in the fill colour, the picture above the text (black), and
// the corner colour showing behind the rounded corners. Both colours can be
// changed after the button was made. Under the pointer the face darkens a
// little (lightens when the fill is very dark).
//
// Canvas item tags, for whoever needs to look: "face" (the rounded face),
// "picture" and "label".
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct sized_image;

class image_button {
 public:
  // Creates the canvas as a child of `parent` (not yet placed). The corner
  // colour starts as the parent's background. Throws tk::error for a colour
  // the toolkit does not know.
  image_button(const std::string& parent, const std::string& text,
               std::shared_ptr<const sized_image> image, const std::string& fill_color,
               std::function<void()> command);

  const std::string& path() const;  // the canvas, for grid/pack
  const std::string& text() const;

  void set_fill_color(const std::string& color);
  void set_corner_color(const std::string& color);
  const std::string& fill_color() const;
  const std::string& corner_color() const;

  // Runs the command, as a click does.
  void invoke();

  struct state;

 private:
  std::shared_ptr<state> state_;
};

// Makes the buttons' font and measures `texts` with it: the first button no
// longer waits for the font files and glyphs (UI thread).
void prepare_image_button_texts(const std::vector<std::string>& texts);

// The hover face for a fill colour given as 8-bit red, green and blue:
// about 15% darker, or lighter for very dark colours. "#rrggbb".
std::string hover_shade(int red, int green, int blue);
