/*
 * Each function writes its list of texts in one colour, then returns what the continue pause
 * reports.
 */
#include "menu/information_screens.h"

#include "console/console.h"
#include "menu/information_texts.h"

ScreenEnd show_version_info() {
  write_texts_in_colour(VERSION_COLOUR, VERSION_SCREEN);
  return pause_for_continue(VERSION_PAUSE);
}

ScreenEnd show_about() {
  write_texts_in_colour(ABOUT_COLOUR, ABOUT_SCREEN);
  return pause_for_continue(ABOUT_PAUSE);
}
