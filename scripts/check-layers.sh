#!/usr/bin/env bash
# Fails when a source file includes a header of a higher layer.
#
# usage: check-layers.sh [ROOT]   (ROOT defaults to the repository this script sits in)
#
# The layers and their order come from the table in ROOT/ARCHITECTURE.md between the lines
# "<!-- layers table, lowest first" and "<!-- end of layers table -->": one row per layer, lowest
# first, the layer's folder in backquotes in the first cell (`ui/`). A file belongs to the
# layer of the longest folder that holds it, so a layer nested in another (`a/b/`) holds its own
# files, not its parent. A file may include headers of its own layer and of lower layers. tools/
# may include no layer at all; tests/ and bench/ may include anything and are not read. A layer
# folder that does not exist yet is simply empty.
#
# Exit status: 0 when no include goes up, 1 when one does, 2 when the table cannot be read.
set -euo pipefail

root="${1:-$(dirname "$0")/..}"
cd "$root"
doc=ARCHITECTURE.md
[ -f "$doc" ] || { echo "check-layers: no $doc in $root" >&2; exit 2; }

# One folder per line, lowest layer first.
table="$(awk '
  /^<!-- layers table, lowest first/ { inside = 1; seen = 1; next }
  /^<!-- end of layers table -->/ { if (inside) { inside = 0; ended = 1 }; next }
  !inside || !/^[ \t]*\|/ { next }
  {
    cell = $0
    sub(/^[ \t]*\|[ \t]*/, "", cell)
    sub(/[ \t]*\|.*$/, "", cell)
    if (cell == "layer" || cell ~ /^:?-+:?$/) next
    if (cell !~ /^`[a-z][a-z0-9_\/]*\/`$/) {
      printf "check-layers: ARCHITECTURE.md line %d: the first cell of a layers table row must be one folder in backquotes, like `game/`, not \"%s\"\n", NR, cell > "/dev/stderr"
      bad = 1; next
    }
    gsub(/`/, "", cell); sub(/\/$/, "", cell)
    if (cell in rank) {
      printf "check-layers: ARCHITECTURE.md line %d: layer %s/ is listed twice\n", NR, cell > "/dev/stderr"
      bad = 1; next
    }
    rank[cell] = ++n
    print cell
  }
  END {
    if (!seen || !ended) {
      print "check-layers: ARCHITECTURE.md has no layers table (between \"<!-- layers table, lowest first\" and \"<!-- end of layers table -->\")" > "/dev/stderr"
      exit 2
    }
    if (bad) exit 2
    if (n < 2) { print "check-layers: the layers table in ARCHITECTURE.md lists fewer than two layers" > "/dev/stderr"; exit 2 }
  }' "$doc")" || exit 2

mapfile -t layers <<<"$table"
folders=()
for layer in "${layers[@]}" tools; do
  [ -d "$layer" ] && folders+=("$layer")
done

mapfile -t files < <(find "${folders[@]}" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.hh' \
  -o -name '*.cpp' -o -name '*.cc' -o -name '*.cxx' -o -name '*.inl' -o -name '*.ipp' \) | sort -u)
[ ${#files[@]} -eq 0 ] && { echo "check-layers: no source files in ${layers[*]}"; exit 0; }

awk -v layerList="${layers[*]}" -v fileCount="${#files[@]}" '
  BEGIN {
    n = split(layerList, layer, " ")
    for (i = 1; i <= n; i++) rank[layer[i]] = i
    rank["tools"] = 0; outside["tools"] = 1; outside["tests"] = 1; outside["bench"] = 1
    bad = 0
  }

  # The layer (or outside folder) of a path: the longest known folder that holds it; "" if none.
  function layerOf(path,   best, name) {
    best = ""
    for (name in rank)
      if (index(path, name "/") == 1 && length(name) > length(best)) best = name
    if (best == "")
      for (name in outside)
        if (index(path, name "/") == 1) best = name
    return best
  }

  # "a/b/../c/./d.h" -> "a/c/d.h"; a path that climbs above the root keeps a leading "../".
  function normalise(path,   parts, count, i, out, depth, stack) {
    count = split(path, parts, "/")
    depth = 0
    for (i = 1; i <= count; i++) {
      if (parts[i] == "" || parts[i] == ".") continue
      if (parts[i] == ".." && depth > 0 && stack[depth] != "..") { depth--; continue }
      stack[++depth] = parts[i]
    }
    out = ""
    for (i = 1; i <= depth; i++) out = out (i > 1 ? "/" : "") stack[i]
    return out
  }

  function exists(path,   line, status) {
    status = (getline line < path)
    if (status >= 0) close(path)
    return status >= 0
  }

  FNR == 1 { here = layerOf(FILENAME); dir = FILENAME; sub(/\/[^\/]*$/, "", dir) }

  /^[ \t]*#[ \t]*include[ \t]*["<]/ {
    text = $0
    sub(/^[ \t]*#[ \t]*include[ \t]*/, "", text)
    quoted = substr(text, 1, 1) == "\""
    text = substr(text, 2)
    end = index(text, quoted ? "\"" : ">")
    if (end == 0) next
    name = substr(text, 1, end - 1)

    # Resolved as the compiler does: a quoted name first next to the including file, then from
    # the repository root, the one include directory of every layer.
    target = ""
    if (quoted && exists(dir "/" name)) target = normalise(dir "/" name)
    else if (exists(name)) target = normalise(name)
    else if (quoted) target = normalise(name)
    if (target == "") next
    there = layerOf(target)
    if (there == "" || there == here) next

    where = FILENAME ":" FNR ": #include " (quoted ? "\"" name "\"" : "<" name ">") ": "
    if (here == "tools") {
      if (there in outside) next
      print where "tools may include no layer, and " there " is a layer"
      bad++
    } else if (there in outside) {
      print where here " may not include " there "/, which is outside the layers"
      bad++
    } else if (rank[there] > rank[here]) {
      print where here " may not include " there ", a higher layer"
      bad++
    }
  }

  END {
    if (bad) {
      printf "check-layers: %d upward include%s; layers, lowest first: %s (ARCHITECTURE.md, Layers)\n", bad, bad == 1 ? "" : "s", layerList
      exit 1
    }
    printf "check-layers: %d files, no upward include (layers, lowest first: %s)\n", fileCount, layerList
  }' "${files[@]}"
