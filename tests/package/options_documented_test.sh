#!/usr/bin/env bash
# Every option the programs' --help lists is in their man pages, and the
# program's options are in its bash completion.
#   options_documented_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
src=$2
fail=0
options_of() { "$1" --help | grep -oE '(^|[[:space:]])--[a-z][a-z-]*' | tr -d ' \t' | sort -u; }
check() {  # program man-page [completion]
  local opts
  opts=$(options_of "$build/$1")
  [ -n "$opts" ] || { echo "FAIL: $1 --help lists no options"; fail=1; }
  for o in $opts; do
    grep -qF -- "${o//-/\\-}" "$src/data/linux/man/$2" || { echo "FAIL: $o of $1 is not in man/$2"; fail=1; }
    if [ $# -ge 3 ]; then
      grep -qE -- "(^|[ \"])$o( |\"|$)" "$src/data/linux/completions/$3" ||
        { echo "FAIL: $o of $1 is not in completions/$3"; fail=1; }
    fi
  done
}
check talvo-qm640 talvo-qm640.1.in talvo-qm640
check talvo-devsim talvo-devsim.1.in
exit $fail
