#!/usr/bin/env bash
# Writes the program's manual page (roff, section 6) from its --help text, so that the page and
# --help always list the same flags with the same words.
#   help-to-man.sh HELP_FILE VERSION DATE OUT
# HELP_FILE is what `brisk-tile-words --help` printed: a "Usage:" line, then the flags, each
# starting two spaces in ("  --flag ARG   what it does"), its text continued further in; lines
# indented deeper than that text (the script commands) are kept as they are.
set -euo pipefail
if [ $# -ne 4 ]; then
  echo "usage: $0 HELP_FILE VERSION DATE OUT" >&2
  exit 2
fi
help_file=$1 version=$2 date=$3 out=$4

if ! grep -q '^Usage: ' "$help_file" || ! grep -q '^  -' "$help_file"; then
  echo "$0: $help_file does not look like the program's --help text" >&2
  exit 1
fi

tmp=$(mktemp "$out.XXXXXX")
trap 'rm -f "$tmp"' EXIT
{
  cat <<EOF
.TH BRISK-TILE-WORDS 6 "$date" "Brisk Tile Words $version" "Games"
.SH NAME
brisk-tile-words \\- spell seven-letter words from scrambled letter tiles
.SH SYNOPSIS
.B brisk-tile-words
.RI [ flags ]
.SH DESCRIPTION
Each puzzle is a random seven-letter word shown as seven scrambled tiles on a circle.
Tap (or click) the tiles onto the row of seven slots to spell any seven-letter word they make.
An accepted word scores a point, one more when found quickly, and a new puzzle follows;
a wrong word sends the tiles back.
On the game screen a letter key moves the first tile with that letter, Backspace sends the
last letter back, Space reshuffles and Escape quits the game.
.PP
Without flags the game opens its window.
.B \\-\\-headless
with
.B \\-\\-script
plays it without a window, as the tests do.
.SH OPTIONS
EOF
  awk '
    function esc(s) {
      gsub(/\\/, "\\e", s)
      gsub(/-/, "\\-", s)
      return s
    }
    function line(s) {
      s = esc(s)
      if (s ~ /^[.\047]/) s = "\\&" s
      return s
    }
    function endVerbatim() {
      if (verbatim) { print ".fi"; verbatim = 0 }
    }
    # The flag part of a flag line: flag names in bold, their arguments in italics.
    function flagPart(spec,    n, i, words, outText, w) {
      n = split(spec, words, " ")
      outText = ""
      for (i = 1; i <= n; i++) {
        w = words[i]
        if (w ~ /^-/) outText = outText (outText == "" ? "" : " ") "\\fB" esc(w) "\\fR"
        else outText = outText " \\fI" esc(w) "\\fR"
      }
      return outText
    }
    /^Usage: / { next }
    started == 0 && /^[[:space:]]*$/ { next }
    /^  -/ {
      endVerbatim()
      started = 1
      rest = substr($0, 3)
      gap = match(rest, /  +/)
      print ".TP"
      if (gap > 0) {
        print flagPart(substr(rest, 1, gap - 1))
        text = substr(rest, gap + RLENGTH)
        column = 2 + gap - 1 + RLENGTH
        print line(text)
      } else {
        print flagPart(rest)
      }
      next
    }
    started && /^[[:space:]]*$/ { endVerbatim(); print ".PP"; next }
    started {
      match($0, /^ */)
      indent = RLENGTH
      if (column == 0) column = indent
      if (indent > column) {
        # Kept as they are, in the indentation of the flag text: leading spaces as fixed ones.
        if (!verbatim) { print ".nf"; verbatim = 1 }
        pad = ""
        for (i = column; i < indent; i++) pad = pad "\\ "
        print pad line(substr($0, indent + 1))
      } else {
        endVerbatim()
        print line(substr($0, indent + 1))
      }
    }
    END { endVerbatim() }
  ' "$help_file"
  cat <<'EOF'
.SH FILES
.TP
.I /usr/share/games/brisk\-tile\-words
the game's resources (word lists, pictures, sounds, fonts, build configuration)
.TP
.I ~/.local/share/tarnwick/brisk\-tile\-words
the player's options, statistics and best scores, kept per user
.SH ENVIRONMENT
.TP
.B BTW_RESOURCE_DIR
read the resources from this folder (the one that holds
.IR assets/ );
.B \-\-resource\-dir
wins over it
.TP
.B BTW_DATA_DIR
keep the player's data in this folder;
.B \-\-data\-dir
wins over it
EOF
} >"$tmp"
mv "$tmp" "$out"
trap - EXIT
