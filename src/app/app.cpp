// Entry routine (command line handling arrives with the command-line work).
#include "app/app.h"

#include <memory>

#include "board/board.h"

int run_program(int, char**, const FrontEndHooks*) {
  auto board = std::make_unique<Board>();
  board->power_on();
  return 0;
}
