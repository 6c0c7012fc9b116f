#!/usr/bin/env bash
# Draws the program icons (committed under resources/pictures; run again after a change).
set -eo pipefail
cd "$(dirname "$0")/pictures"
IM=/usr/bin/convert
font=DejaVu-Sans-Bold
for size in 16 32 48; do
  $IM -size ${size}x${size} xc:none -fill '#1f4e79' -draw "roundrectangle 0,0 $((size-1)),$((size-1)) $((size/5)),$((size/5))" \
      -fill white -font $font -pointsize $((size*3/4)) -gravity center -annotate +0+0 'K' "/tmp/kadrelle-icon-$size.png"
done
$IM /tmp/kadrelle-icon-16.png /tmp/kadrelle-icon-32.png /tmp/kadrelle-icon-48.png Kadrelle.ico
for size in 16 32 48; do
  $IM -size ${size}x${size} xc:none -fill '#2e7d32' -draw "roundrectangle 0,0 $((size-1)),$((size-1)) $((size/5)),$((size/5))" \
      -fill white -font $font -pointsize $((size*3/4)) -gravity center -annotate +0+0 'S' "/tmp/setup-icon-$size.png"
done
$IM /tmp/setup-icon-16.png /tmp/setup-icon-32.png /tmp/setup-icon-48.png Setup.ico
rm -f /tmp/kadrelle-icon-*.png /tmp/setup-icon-*.png
