/*
 * Passes the arguments after the program name, with standard output and error, to RunCli and exits
 * with its result.
 */
#include <iostream>
#include <string>
#include <vector>

#include "CliApp.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return vintrel::cli::RunCli(args, std::cout, std::cerr);
}
