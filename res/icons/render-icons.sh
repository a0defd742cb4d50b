#!/usr/bin/env bash
# Renders the program's icons from their drawings: app.svg (a playlist sheet with a music note)
# at every size the icon theme and the dialog use, and browse.svg (an open folder) at 16 pixels
# and at twice that for screens with a scale factor of 2. Each size is rendered from the drawing
# itself, never scaled from another picture, and rsvg-convert writes no time stamp, so running it
# again without changing a drawing gives the same bytes. Run it by hand from anywhere after
# changing a drawing and commit the PNGs; it needs rsvg-convert (Debian: librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"

if ! command -v rsvg-convert >/dev/null; then
  echo "render-icons.sh: rsvg-convert is missing (apt-get install librsvg2-bin)" >&2
  exit 1
fi

render() {
  local drawing=$1 size=$2 out=$3
  rsvg-convert --format=png --width="$size" --height="$size" --keep-aspect-ratio \
    --output="$out" "$drawing"
}

for size in 16 22 24 32 48 64 128 256; do
  render app.svg "$size" "app-$size.png"
done
for size in 16 32; do
  render browse.svg "$size" "browse-$size.png"
done
