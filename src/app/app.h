// The program's entry routine: command line, ROM set choice, headless or interactive run.
#pragma once

// Runs the program with UTF-8 arguments and returns the process exit code.
int run_program(int argc, char** argv);
