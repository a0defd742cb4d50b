#!/usr/bin/env bash
# Checks that each layer of the core includes only itself and the layers below it:
# platform < ordering < engine < settings. The libraries are linked in that order too, so a call
# upwards would not link; this catches the include that would not even need to.
set -euo pipefail
cd "$1"
layers=(platform ordering engine settings)
status=0
for i in "${!layers[@]}"; do
  layer=${layers[$i]}
  above=("${layers[@]:$((i + 1))}" cli ui)
  pattern=$(IFS='|'; echo "${above[*]}")
  if hits=$(grep -nE "#include \"($pattern)/" "$layer"/*.h "$layer"/*.cpp); then
    echo "$layer/ includes a layer above it:"
    echo "$hits"
    status=1
  fi
done
exit $status
