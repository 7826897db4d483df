#!/usr/bin/env bash
# The manual pages: one for each program and tallix(5), each clean under
# mandoc's lint at the style level.
# Usage: man_pages.sh DOC_DIR PROGRAM...
set -euo pipefail
doc="$1"
shift
failed=0
pages=()
for program in "$@"; do pages+=("$doc/$program.1"); done
pages+=("$doc/tallix.5")
for page in "$doc"/*.[15]; do
  case " ${pages[*]} " in *" $page "*) ;; *) pages+=("$page") ;; esac
done
for page in "${pages[@]}"; do
  if [ ! -f "$page" ]; then
    echo "FAIL: no manual page $page" >&2
    failed=1
    continue
  fi
  report=$(mandoc -T lint -W style "$page" 2>&1) || true
  if [ -n "$report" ]; then
    echo "FAIL: $page:" >&2
    echo "$report" >&2
    failed=1
  fi
done
[ "$failed" = 0 ] && echo "${#pages[@]} manual pages clean"
exit "$failed"
