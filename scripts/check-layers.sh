#!/usr/bin/env bash
# Keeps the rooms layered: charset <- codec <- text <- mime <- decoder <- app, cli <- capi, python. A
# file may include headers of its own room and of the rooms below it; app/ and cli/ include
# decoder/decoder.h and nothing deeper of the core; capi/ and python/ include that header and cli/'s.
# Prints every include that points upward (or past decoder/decoder.h) and exits 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

rank() {
  case $1 in
    charset) echo 0 ;; codec) echo 1 ;; text) echo 2 ;; mime) echo 3 ;; decoder) echo 4 ;; app|cli) echo 5 ;; capi|python) echo 6 ;; *) echo -1 ;;
  esac
}

bad=0
for room in charset codec text mime decoder app cli capi python; do
  own=$(rank "$room")
  while IFS= read -r hit; do
    file=${hit%%:*}
    header=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$hit")
    target=${header%%/*}
    [ "$target" = "$header" ] && continue   # a header beside the file
    theirs=$(rank "$target")
    [ "$theirs" -lt 0 ] && continue         # not a room (tests, bench, fuzz)
    if [ "$theirs" -gt "$own" ]; then
      echo "$file includes $header: $target/ is above $room/"
      bad=1
    elif [ "$own" -ge 5 ] && [ "$theirs" -le 4 ] && [ "$header" != "decoder/decoder.h" ]; then
      echo "$file includes $header: $room/ may include only decoder/decoder.h of the core"
      bad=1
    elif [ "$own" -ge 5 ] && [ "$theirs" -eq "$own" ] && [ "$target" != "$room" ]; then
      echo "$file includes $header: $room/ and $target/ stand side by side"
      bad=1
    elif [ "$own" -eq 6 ] && [ "$target" = app ]; then
      echo "$file includes $header: $room/ may not include the window"
      bad=1
    fi
  done < <(grep -rHn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$room" --include='*.h' --include='*.cpp' || true)
done

# The core builds without Qt.
if grep -rEn '#[[:space:]]*include[[:space:]]*<Q' charset codec text mime decoder >/dev/null; then
  grep -rEn '#[[:space:]]*include[[:space:]]*<Q' charset codec text mime decoder
  echo "the core includes Qt"
  bad=1
fi

if [ "$bad" -eq 0 ]; then echo "layers: every include points downward"; fi
exit "$bad"
