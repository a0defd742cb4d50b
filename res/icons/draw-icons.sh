#!/usr/bin/env bash
# Draws the program's icons with ImageMagick: the application icon (a playlist sheet with a
# music note) at 16, 32 and 48 pixels, and the browse icon (an open folder) at 16 pixels.
# Each picture is drawn on a 256-pixel canvas and scaled down, so all sizes share one drawing.
# Run it from anywhere; it rewrites the PNGs beside itself.
set -euo pipefail
cd "$(dirname "$0")"

app() {
  local size=$1
  convert -size 256x256 xc:none \
    -fill '#1f5fa8' -stroke '#143f70' -strokewidth 8 -draw 'roundrectangle 12,12 244,244 40,40' \
    -stroke none -fill white \
    -draw 'roundrectangle 44,60 150,84 10,10' \
    -draw 'roundrectangle 44,116 150,140 10,10' \
    -draw 'roundrectangle 44,172 120,196 10,10' \
    -fill '#ffd23f' \
    -draw 'ellipse 170,196 30,24 0,360' \
    -draw 'rectangle 184,64 204,196' \
    -draw 'polygon 184,56 228,84 228,114 204,100' \
    -resize "${size}x${size}" -strip "PNG32:app-${size}.png"
}

browse() {
  convert -size 256x256 xc:none \
    -fill '#c8911e' -stroke '#7a5512' -strokewidth 12 \
    -draw 'polygon 16,56 96,56 120,80 216,80 216,208 16,208' \
    -fill '#f6c85a' \
    -draw 'polygon 56,112 248,112 208,208 16,208' \
    -resize 16x16 -strip PNG32:browse-16.png
}

app 16
app 32
app 48
browse
