#!/usr/bin/env bash
# Fills a small demo collection for a first look at Kadrelle: a folder of incoming MP3 files,
# tagged by three different taggers (mutagen, eyeD3, id3v2) or not at all, a destination folder
# with some artist folders, and a doubles folder. One incoming file doubles a file already sorted.
#   bash scripts/demo-collection.sh <folder>
# Makes <folder>/Incoming, <folder>/Music and <folder>/Doubles; a folder that exists is left as it is.
set -eo pipefail
demo=${1:?usage: demo-collection.sh <folder>}
if [ -d "$demo" ]; then
  exit 0
fi
work=$(mktemp -d "$demo.XXXXXX")
trap 'rm -rf "$work"' EXIT
in="$work/Incoming"
music="$work/Music"
mkdir -p "$in" "$music/Lena Vorn" "$music/Mara" "$music/Tides" "$music/Harbor" "$music/Ode Ensemble" "$work/Doubles"

# A few seconds of silent MPEG-1 Layer III frames (128 kbit/s, 44.1 kHz), each file its own length.
silence() { # silence <file> <frames>
  /usr/bin/python3 -c '
import sys
frame = b"\xff\xfb\x90\x00" + bytes(413)
open(sys.argv[1], "wb").write(frame * int(sys.argv[2]))
' "$1" "$2"
}

# Tagged with mutagen (ID3v2.4).
mutagen_tag() { # mutagen_tag <file> <artist> <title>
  /usr/bin/python3 -c '
import sys
from mutagen.id3 import ID3, TPE1, TIT2
tag = ID3()
tag.add(TPE1(encoding=3, text=sys.argv[2]))
tag.add(TIT2(encoding=3, text=sys.argv[3]))
tag.save(sys.argv[1], v2_version=4)
' "$1" "$2" "$3"
}

silence "$in/track01.mp3" 90
mutagen_tag "$in/track01.mp3" "Lena Vorn feat. Tobi Ask" "Rain"
silence "$in/ode.mp3" 120
mutagen_tag "$in/ode.mp3" "Ode Ensemble" "Sea of Lights"

# Tagged with eyeD3 (ID3v2.4).
silence "$in/02 - sea.mp3" 100
eyeD3 --quiet --to-v2.4 -a "Mara" -t "Sea" "$in/02 - sea.mp3" >/dev/null
silence "$music/Mara/Mara - Harbour Lights.mp3" 110
eyeD3 --quiet --to-v2.4 -a "Mara" -t "Harbour Lights" "$music/Mara/Mara - Harbour Lights.mp3" >/dev/null
# The double: the same song once more among the incoming files.
cp "$music/Mara/Mara - Harbour Lights.mp3" "$in/Mara - Harbour Lights.mp3"

# Tagged with id3v2: an ID3v2.3 tag with an ID3v1 record, and an ID3v1 record alone.
silence "$in/Tides - Low Water.mp3" 80
id3v2 -a "Tides" -t "Low Water" "$in/Tides - Low Water.mp3"
silence "$in/harbour.mp3" 70
id3v2 -1 -a "Harbour" -t "Night Ferry" "$in/harbour.mp3"

# No tag at all: the artist comes from the file name, and no folder fits it yet.
silence "$in/Kestrel - Morning.mp3" 60

mv "$work" "$demo"
trap - EXIT
