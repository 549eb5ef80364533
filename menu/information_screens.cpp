#include "menu/information_screens.h"

#include "console/console.h"
#include "menu/information_texts.h"

namespace {

void write_in_colour(Attributes colour, std::span<const Text> texts) {
  set_text_colour(colour);
  for (const Text& text : texts) {
    write_text(text);
  }
  restore_text_colour();
}

}  // namespace

ScreenEnd show_version_info() {
  write_in_colour(DARK_YELLOW, VERSION_SCREEN);
  return pause_for_continue<5>();
}

ScreenEnd show_about() {
  write_in_colour(CYAN, ABOUT_SCREEN);
  return pause_for_continue<3>();
}
