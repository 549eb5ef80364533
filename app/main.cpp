#include "menu/menu.h"

int main() {
  return run_program();
}
