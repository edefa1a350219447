#!/usr/bin/env bash
# Tests scripts/check-layers.sh: it passes on the real tree, and on copies of the tree with an
# include planted in them it fails or passes as the layers table says.
#
# usage: check_layers_test.sh REPOSITORY_ROOT
set -uo pipefail

root="$(cd "${1:?usage: check_layers_test.sh REPOSITORY_ROOT}" && pwd)"
check="$root/scripts/check-layers.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $1"
  [ -n "${2:-}" ] && printf '%s\n' "$2" | sed 's/^/    /'
  failures=$((failures + 1))
}

# A fresh copy of the document and of every source folder the check reads.
fresh() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree"
  cp "$root/ARCHITECTURE.md" "$work/tree/"
  for dir in platform lib res ui game services screens app tools tests; do
    [ -d "$root/$dir" ] && cp -r "$root/$dir" "$work/tree/"
  done
  tree="$work/tree"
}

# expect STATUS NAME [TEXT...]: the check on $tree exits with STATUS and prints every TEXT.
expect() {
  local want="$1" name="$2" out status text
  shift 2
  out="$(bash "$check" "$tree" 2>&1)"
  status=$?
  if [ "$status" -ne "$want" ]; then
    fail "$name: exit status $status, expected $want" "$out"
    return
  fi
  for text in "$@"; do
    if ! grep -qF -- "$text" <<<"$out"; then
      fail "$name: output lacks: $text" "$out"
      return
    fi
  done
  echo "ok: $name"
}

tree="$root"
expect 0 "the real tree passes" "no upward include"

fresh
header="$(cd "$tree" && ls services/*.h | head -n 1)"
uiHeader="$(cd "$tree" && ls ui/*.h | head -n 1)"
libHeader="$(cd "$tree" && ls lib/*.h | head -n 1)"
printf '// planted\n#include "%s"\n#include "%s"\n' "$libHeader" "$header" >"$tree/game/zzPlanted.cpp"
expect 1 "game including services fails" \
  "game/zzPlanted.cpp:3: #include \"$header\": game may not include services, a higher layer" \
  "1 upward include;"

fresh
printf '#pragma once\n#include "%s"\n' "$uiHeader" >"$tree/lib/zzPlanted.h"
expect 1 "lib including ui fails (ui is a higher layer)" \
  "lib/zzPlanted.h:2: #include \"$uiHeader\": lib may not include ui, a higher layer"

fresh
printf '#include "../%s"\n' "$header" >"$tree/game/zzPlanted.cpp"
expect 1 "a relative include reaching up fails" \
  "game/zzPlanted.cpp:1: #include \"../$header\": game may not include services, a higher layer"

fresh
printf '#include <%s>\n' "$header" >"$tree/game/zzPlanted.cpp"
expect 1 "an angle-bracket include reaching up fails" \
  "game/zzPlanted.cpp:1: #include <$header>: game may not include services, a higher layer"

fresh
rm -rf "$tree/screens"
expect 0 "the tree passes without a screens folder" "no upward include"
mkdir -p "$tree/screens"
printf '#pragma once\n#include "%s"\n' "$header" >"$tree/screens/zzScreen.h"
printf '#include "screens/zzScreen.h"\n#include "%s"\n' "$header" >"$tree/tests/zzPlanted.cpp"
expect 0 "screens including services passes, and tests include anything" "no upward include"
printf '\n#include "screens/zzScreen.h"\n' >"$tree/services/zzPlanted.cpp"
expect 1 "services including screens fails" \
  "services/zzPlanted.cpp:2: #include \"screens/zzScreen.h\": services may not include screens, a higher layer"

fresh
printf '#include "%s"\n' "$libHeader" >"$tree/tools/zzPlanted.cpp"
expect 1 "tools including a layer fails" \
  "tools/zzPlanted.cpp:1: #include \"$libHeader\": tools may include no layer, and lib is a layer"

fresh
printf '#include "tools/zzTool.h"\n' >"$tree/game/zzPlanted.cpp"
touch "$tree/tools/zzTool.h"
expect 1 "a layer including tools fails" \
  "game/zzPlanted.cpp:1: #include \"tools/zzTool.h\": game may not include tools/, which is outside the layers"

# The order comes from the document: with res listed above ui, the real includes of res in ui
# go up.
fresh
awk '/^\| `res\/`/ { held = $0; next } { print } /^\| `ui\/`/ { print held }' \
  "$root/ARCHITECTURE.md" >"$tree/ARCHITECTURE.md"
expect 1 "the order is read from ARCHITECTURE.md" "ui may not include res, a higher layer"

fresh
grep -v '^<!-- end of layers table -->' "$root/ARCHITECTURE.md" >"$tree/ARCHITECTURE.md"
expect 2 "a document without a marked table stops the check" "has no layers table"

fresh
sed 's/^| `game\/` |/| game |/' "$root/ARCHITECTURE.md" >"$tree/ARCHITECTURE.md"
expect 2 "a row without a folder in backquotes stops the check" "must be one folder in backquotes"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "all passed"
