// A program that holds the hook's keyboard grab until it is killed; the test
// ends it with SIGTERM and checks that the grab went with it.

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/input/input_hook.h"

int main() {
  // Never outlive the test that started it.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  input::InputHook::Options options;
  options.backend = input::InputHook::Backend::X11;
  std::string error;
  auto hook = input::InputHook::Start(options, [](const input::HookEvent&) {}, &error);
  if (!hook) {
    std::printf("failed: %s\n", error.c_str());
    return 1;
  }
  std::printf("grabbed\n");
  std::fflush(stdout);
  for (;;) ::pause();
}
