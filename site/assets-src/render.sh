#!/bin/sh
# Renders the page's four images (site/assets) and the Windows icon group
# (companion/resources/app.ico) from the SVG sources beside this script.
# Developer tool: the results are committed, so builds never run it.
# Needs rsvg-convert (librsvg2-bin), cwebp (webp) and node.
set -eu

src=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$src/../.." && pwd)
assets=$root/site/assets
work=$(mktemp -d)
mkdir -p "$assets"
trap 'rm -rf "$work"' EXIT

# webp NAME WIDTH HEIGHT QUALITY: NAME.svg to site/assets/NAME.webp, lossy colour, lossless alpha
webp() {
  rsvg-convert -w "$2" -h "$3" "$src/$1.svg" -o "$work/$1.png"
  cwebp -quiet -q "$4" -m 6 -sharp_yuv -alpha_q 100 "$work/$1.png" -o "$assets/$1.webp"
}

webp logo 760 251 90
webp grave 680 1020 88
webp skull 192 192 90

rsvg-convert -w 256 -h 256 "$src/app-icon.svg" -o "$assets/app-icon.png"

# The icon group: the small drawing up to 32 px, the full one above, and
# app-icon.png itself as the 256 px image.
set --
for size in 16 20 24 32 40 48 64 128; do
  if [ "$size" -le 32 ]; then drawing=app-icon-small; else drawing=app-icon; fi
  rsvg-convert -w "$size" -h "$size" "$src/$drawing.svg" -o "$work/icon-$size.png"
  set -- "$@" "$work/icon-$size.png"
done
node "$src/ico.mjs" "$root/companion/resources/app.ico" "$@" "$assets/app-icon.png"

ls -l "$assets" "$root/companion/resources/app.ico"
