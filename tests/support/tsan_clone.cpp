// ThreadSanitizer builds of the Qt test programs only.
//
// QProcess starts its child with clone(CLONE_VM | CLONE_VFORK): the child runs
// in the parent's memory until it execs. ThreadSanitizer's clone interceptor
// treats every clone as a fork and, in the child, switches the forking
// thread's state to "ignore every interceptor and all synchronisation" — but
// with CLONE_VM that state is the parent's own. From the first QProcess on,
// the test's main thread then takes locks the tool no longer sees, so every
// hand-over between a worker and the main thread reads as a data race, and
// the next thread the program starts ends the process ("starting new threads
// after multi-threaded fork"). Clones that share memory go straight to the C
// library here; real forks still go through the tool.

#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

#include <cstdarg>

namespace {
using CloneFn = int (*)(int (*)(void*), void*, int, void*, ...);

CloneFn LibcClone() {
  static const CloneFn fn = [] {
    void* libc = ::dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
    return libc ? reinterpret_cast<CloneFn>(::dlsym(libc, "clone")) : nullptr;
  }();
  return fn;
}

CloneFn NextClone() {
  static const CloneFn fn = reinterpret_cast<CloneFn>(::dlsym(RTLD_NEXT, "clone"));
  return fn;
}
}  // namespace

extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...) {
  va_list ap;
  va_start(ap, arg);
  pid_t* parentTid = va_arg(ap, pid_t*);
  void* tls = va_arg(ap, void*);
  pid_t* childTid = va_arg(ap, pid_t*);
  va_end(ap);
  CloneFn real = (flags & CLONE_VM) && LibcClone() ? LibcClone() : NextClone();
  return real(fn, stack, flags, arg, parentTid, tls, childTid);
}
