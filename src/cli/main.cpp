// talvo-qm640ctl: the TALVO QM640 devices from a terminal and from scripts.

#include <QCoreApplication>

#include <iostream>
#include <string>
#include <vector>

#include "cli/ctl_app.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // The generated documents (the build makes the man page and the bash
  // completion with these; they are not commands for users).
  if (args.size() == 1 && args[0] == "--generate-man") {
    std::cout << cli::ManPage();
    return 0;
  }
  if (args.size() == 1 && args[0] == "--generate-bash-completion") {
    std::cout << cli::BashCompletion();
    return 0;
  }
  // D-Bus calls need the core application object (no window, no display).
  QCoreApplication app(argc, argv);
  return cli::Run(args, std::cout, std::cerr);
}
