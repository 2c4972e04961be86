#!/usr/bin/env bash
# Reads every #include "folder/..." line under src/ and fails on an include that points up
# the layer order, or across folders in a circle. The order is total: a folder may include
# its own files and those of folders listed before it; folders that share a layer are
# ranked too, so that a pair of them include each other one way only.
#   tools/check_layers.sh [SRC_DIR]
set -euo pipefail
src=${1:-"$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/src"}

# folder  layer   (lowest first; within a layer, earlier folders are included by later ones)
order="
platform 0
core 1
assets 2
audio 3
world 3
car 3
traffic 3
run 4
frontend 4
services 4
scenes 5
app 6
"

find "$src" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.in' \) -print0 |
  xargs -0 grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[A-Za-z_]+/' /dev/null |
  awk -v src="$src/" -v order="$order" '
    BEGIN {
      n = split(order, lines, "\n"); rank = 0
      for (i = 1; i <= n; ++i) {
        if (split(lines[i], f, " ") < 2) continue
        rankOf[f[1]] = ++rank; layerOf[f[1]] = f[2]; names[rank] = f[1]
      }
      bad = 0
    }
    {
      # file:line:#include "folder/..."
      file = $0; sub(/:.*/, "", file)
      rest = substr($0, length(file) + 2); line = rest; sub(/:.*/, "", line)
      inc = rest; sub(/^[^"]*"/, "", inc); sub(/".*/, "", inc)
      rel = substr(file, length(src) + 1)
      from = rel; sub(/\/.*/, "", from)
      to = inc; sub(/\/.*/, "", to)
      if (!(to in rankOf)) next           # a system or third-party header
      if (!(from in rankOf)) { printf "%s: folder \"%s\" is not in the layer order\n", rel, from; bad = 1; next }
      if (from == to) next
      edge[from, to] = 1
      if (rankOf[to] > rankOf[from]) {
        kind = layerOf[to] > layerOf[from] ? "a higher layer" : "a later folder of the same layer"
        printf "%s:%s: includes %s, %s (%s includes only folders before it)\n", rel, line, inc, kind, from
        bad = 1
      }
    }
    END {
      # Circles between folders (the order above rules them out; this says which, if any).
      for (k = 1; k <= rank; ++k) for (i = 1; i <= rank; ++i) for (j = 1; j <= rank; ++j)
        if ((names[i], names[k]) in edge && (names[k], names[j]) in edge) edge[names[i], names[j]] = 1
      for (i = 1; i <= rank; ++i)
        if ((names[i], names[i]) in edge) { printf "folders in a circle through %s\n", names[i]; bad = 1 }
      if (bad) exit 1
      print "include layers: ok"
    }'
