# Read by cpack when it runs (not at configure time).
# TALVO_DEB_QUICK=1: the tests' package of the sanitizer build tree. No
# compression, no stripping, and no dpkg-shlibdeps, which needs minutes for
# the relocations of sanitizer binaries (seconds for an optimised build):
# Depends then holds only the declared run-time packages.
if("$ENV{TALVO_DEB_QUICK}" STREQUAL "1")
  set(CPACK_DEBIAN_COMPRESSION_TYPE "none")
  set(CPACK_STRIP_FILES OFF)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
endif()
