# Installation (cmake --install) and the Debian package (cpack -G DEB).
#
# Layout under the prefix:
#   bin/                                  talvo-qm640, talvo-qm640ctl, talvo-devsim (their own folders)
#   share/talvo-qm640/                    skin/, DefaultData/, Font/ (found from bin/ as ../share/talvo-qm640)
#   share/talvo-qm640/udev/               the optional input-access rule (the machine's owner decides)
#   lib/udev/rules.d/                     hidraw access for the user at the seat
#   share/applications, share/metainfo    desktop entry and AppStream data
#   share/icons/hicolor/*/apps            the program's icon, SVG and PNG sizes
#   share/man/man1, share/bash-completion man pages and completion (talvo-qm640ctl: src/cli)

install(DIRECTORY data/skin data/DefaultData DESTINATION ${TALVO_INSTALL_DATADIR} PATTERN ".keep" EXCLUDE)
install(DIRECTORY data/Font DESTINATION ${TALVO_INSTALL_DATADIR} PATTERN ".keep" EXCLUDE)

# udev reads lib/udev/rules.d only under /usr (and /etc/udev/rules.d): with
# another prefix, copy the file there (the README says how).
set(TALVO_UDEV_RULES_DIR "lib/udev/rules.d" CACHE STRING "Where the hidraw access rule is installed")
install(FILES data/linux/70-talvo-qm640.rules DESTINATION ${TALVO_UDEV_RULES_DIR})
# Read access to keyboards and mice is a choice of the machine's owner: shipped, not installed into rules.d.
install(FILES data/linux/71-talvo-qm640-input.rules DESTINATION ${TALVO_INSTALL_DATADIR}/udev)

install(FILES data/linux/talvo-qm640.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/linux/org.talvo.qm640.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY data/linux/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

foreach(page talvo-qm640 talvo-devsim)
  configure_file(data/linux/man/${page}.1.in "${CMAKE_BINARY_DIR}/${page}.1" @ONLY)
  install(FILES "${CMAKE_BINARY_DIR}/${page}.1" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
install(FILES data/linux/completions/talvo-qm640 DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# cpack and `ninja install` take what is built; scripts/package.sh builds
# first. Packaging from a test build tree must not start a build of its own.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "talvo-qm640")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration program of the TALVO QM640 peripherals")
set(CPACK_PACKAGE_DESCRIPTION
  "Finds the TALVO QM640 mouse, keyboard, mouse pad and headset, shows a page for
each and writes DPI stages, polling rates, keys, macros, shooting patterns,
lighting and the headset's audio into the devices. Includes the command-line
tool talvo-qm640ctl and the device emulator talvo-devsim.")
set(CPACK_PACKAGE_CONTACT "TALVO QM640 maintainers" CACHE STRING "Maintainer field of the package")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# Shared libraries: from the binaries (dpkg-shlibdeps). Beside them what is
# loaded at run time: the X11 platform plugin and the SVG image plugin.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6")
# Wayland's Qt platform; the skin's fonts. Chinese texts need a CJK font.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, fonts-noto-core, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fonts-noto-cjk")
# The tests build a quick package (TALVO_DEB_QUICK=1, see PackagingRuntime.cmake).
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/PackagingRuntime.cmake")
include(CPack)
