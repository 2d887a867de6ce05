// The standard streams of the Windows program, which is built for the GUI subsystem and so
// starts without a console.
#pragma once

#include <string>

// Puts stdout and stderr in binary mode (the same bytes as on other systems) and, with
// "--console", "--headless", "--help" or "-h" among the arguments, shows the output in the
// console of the program that started it (or, with "--console", a new one). A stream already redirected to a
// file or a pipe stays where it is.
void prepare_console(int argc, char** argv);
// The program's own path (UTF-8), which the folder of settings, screenshots and ROM sets is
// taken from; empty when Windows does not tell.
std::string program_path_utf8();
