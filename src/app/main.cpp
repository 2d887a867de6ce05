// Process entry: hands the UTF-8 command line to the entry routine.
#include "app/app.h"

int main(int argc, char** argv) { return run_program(argc, argv); }
