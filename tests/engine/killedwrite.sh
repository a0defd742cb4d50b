#!/usr/bin/env bash
# A run killed while it writes a playlist leaves that playlist out entirely: no partial file, no
# temporary name. strace kills zelvoni-cli when the second playlist, created and filled, is about
# to get its name; the first playlist must be complete and nothing else may exist. (A writer
# that creates the named file first never makes that call and is caught as never killed.)
set -euo pipefail

cli=${ZELVONI_CLI:?ZELVONI_CLI names the zelvoni-cli executable}
if ! command -v strace >/dev/null; then
  echo "strace is not installed" >&2
  exit 77
fi

dir=$(mktemp -d "${TMPDIR:-/tmp}/zelvoni-killed.XXXXXX")
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/music/a" "$dir/music/b"
touch "$dir/music/a/1.mp3" "$dir/music/b/2.mp3"

status=0
strace -f -o /dev/null -e trace=linkat -e inject=linkat:signal=SIGKILL:when=2 \
  "$cli" --no-settings --jobs 1 "$dir/music" >/dev/null 2>&1 || status=$?
if [[ $status -eq 0 ]]; then
  echo "the run was not killed" >&2
  exit 1
fi

expected=$'#EXTM3U\r\n#GENERATOR:Zelvoni\r\na/1.mp3\r'
if [[ "$(cat "$dir/music/~a.m3u8")" != "$expected" ]]; then
  echo "the first playlist is not complete" >&2
  exit 1
fi
left=$(cd "$dir/music" && ls -A | tr '\n' ' ')
if [[ $left != "a b ~a.m3u8 " ]]; then
  echo "unexpected files after the kill: $left" >&2
  exit 1
fi
echo "killed at the second playlist: nothing of it remains"
