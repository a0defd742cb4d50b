#!/usr/bin/env bash
# Makes the small media files the ordering tests read: a fortieth of a second of a quiet tone in
# MP3, FLAC and Ogg Vorbis, each once without tag fields (plain.*) and once tagged by its encoder
# (tagged.*), and two and a half seconds of the same tone untagged (long.*), whose duration
# rounds down to 2 seconds. Run it from anywhere; it rewrites the files beside itself.
set -euo pipefail
cd "$(dirname "$0")"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 200 samples of 8 kHz mono signed 16-bit little-endian PCM: a square wave of small amplitude.
{ for i in $(seq 20); do
    if (( i % 2 )); then s='\xa8\xfd'; else s='\x58\x02'; fi
    for _ in $(seq 10); do printf "$s"; done
  done; } >"$work/tone.raw"
for _ in $(seq 100); do cat "$work/tone.raw"; done >"$work/long.raw"

raw_lame=(-r -s 8 --bitwidth 16 --signed --little-endian -m m -b 8 --quiet)
raw_flac=(--force-raw-format --endian=little --sign=signed --channels=1 --bps=16
          --sample-rate=8000 --no-padding --silent --force)
raw_ogg=(-r -B 16 -C 1 -R 8000 --raw-endianness 0 -q 0 --serial 1 --quiet)

title="Fixture Title" artist="Fixture Artist" album="Fixture Album"
comment="Fixture comment" genre="Rock" year=1999 track=7

lame "${raw_lame[@]}" "$work/tone.raw" plain.mp3
lame "${raw_lame[@]}" "$work/long.raw" long.mp3
lame "${raw_lame[@]}" --add-id3v2 --tt "$title" --ta "$artist" --tl "$album" --tc "$comment" \
     --tg "$genre" --ty "$year" --tn "$track" "$work/tone.raw" tagged.mp3

flac "${raw_flac[@]}" -o plain.flac "$work/tone.raw"
flac "${raw_flac[@]}" -o long.flac "$work/long.raw"
flac "${raw_flac[@]}" -T "TITLE=$title" -T "ARTIST=$artist" -T "ALBUM=$album" \
     -T "COMMENT=$comment" -T "GENRE=$genre" -T "DATE=$year" -T "TRACKNUMBER=$track" \
     -o tagged.flac "$work/tone.raw"

oggenc "${raw_ogg[@]}" -o plain.ogg "$work/tone.raw"
oggenc "${raw_ogg[@]}" -o long.ogg "$work/long.raw"
oggenc "${raw_ogg[@]}" -t "$title" -a "$artist" -l "$album" -c "COMMENT=$comment" -G "$genre" \
       -d "$year" -N "$track" -o tagged.ogg "$work/tone.raw"
