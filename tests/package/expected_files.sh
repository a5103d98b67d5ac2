#!/usr/bin/env bash
# Prints, sorted, every file an installation puts under its prefix (paths
# relative to the prefix). The program's own files are listed here by hand;
# the data folders are whatever data/skin, data/DefaultData and data/Font
# hold in the source tree.
#   expected_files.sh SOURCE_DIR
set -euo pipefail
src=$1
{
  cat <<'LIST'
bin/talvo-devsim
bin/talvo-qm640
bin/talvo-qm640ctl
lib/udev/rules.d/70-talvo-qm640.rules
share/applications/talvo-qm640.desktop
share/bash-completion/completions/talvo-qm640
share/bash-completion/completions/talvo-qm640ctl
share/icons/hicolor/128x128/apps/talvo-qm640.png
share/icons/hicolor/16x16/apps/talvo-qm640.png
share/icons/hicolor/22x22/apps/talvo-qm640.png
share/icons/hicolor/24x24/apps/talvo-qm640.png
share/icons/hicolor/256x256/apps/talvo-qm640.png
share/icons/hicolor/32x32/apps/talvo-qm640.png
share/icons/hicolor/48x48/apps/talvo-qm640.png
share/icons/hicolor/64x64/apps/talvo-qm640.png
share/icons/hicolor/scalable/apps/talvo-qm640.svg
share/man/man1/talvo-devsim.1
share/man/man1/talvo-qm640.1
share/man/man1/talvo-qm640ctl.1
share/metainfo/org.talvo.qm640.metainfo.xml
share/talvo-qm640/udev/71-talvo-qm640-input.rules
LIST
  (cd "$src/data" && find skin DefaultData Font -type f ! -name .keep | sed 's|^|share/talvo-qm640/|')
} | LC_ALL=C sort
