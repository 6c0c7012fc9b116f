#!/usr/bin/env bash
# Draws every picture of Kadrelle and Setup into resources/pictures (committed; run again after a change).
# Needs Debian's ImageMagick (/usr/bin/convert; /usr/local/bin/convert may be a stand-in) and fonts-dejavu-core.
#
# Each picture, its size, its resource name and where it goes. Positions are client pixels (x, y) of the
# window or panel that shows the picture; "close glyph" is an 18 x 18 red button at y 3..21.
#
# Kadrelle (resources/Kadrelle.rc)
#   Main.jpg           729 x 471  MAINSKIN          imgBackground, the main window. Title strip y 0..25: the
#                                                   program icon and name at the left; a lighter well at
#                                                   673..695 x 2..23 under Image4 (677,5) and imgMinimize; the
#                                                   close glyph at x 702 under imgExit (696,-3). Folder-box card
#                                                   6,27..448,82 behind lblZoekMap, edtSource, lblDoelMap,
#                                                   edtDestination and the browse pictures. Toolbar card
#                                                   604,29..722,84 behind imgannuleren (613,40), imgOpties
#                                                   (666,36) and their labels. Frames round the lists
#                                                   (8,120 713x273) and Details (8,400 713x49). Contact strip
#                                                   y 455..471; its text "Visit the Kadrelle web site ›" ends at
#                                                   x 547, under WebLabel1 (544,456).
#   BrowseFile.jpg     266 x 295  BROWSEFILESKIN    imgBrowseFile in pnlBrowse (open for the source): folder
#                                                   glyph, "Source folder", close glyph at x 244 (imgBrowser
#                                                   240,-3); a help line at y 27..39; ShellTreeView from y 40.
#   BrowseDir.jpg      266 x 295  BROWSEDIRSKIN     imgbrowseDir, the same for the destination: "Destination folder".
#   Nieuwe.jpg         268 x 297  NIEUWESKIN        background of pnlNieuwe: folder glyph, "Not existing
#                                                   folders", close glyph at x 246 (imgCloseNieuwe 240,-3).
#   Opties.jpg         418 x 259  OPTIESSKIN        Image1 of the options window: gear, "Settings", close glyph
#                                                   at x 397 (imgCloseNieuwe 392,-3); textured blue with faint
#                                                   separators at y 67, 90, 165 and 211 between the control groups.
#   OptiesBrowse.jpg   257 x 222  OPTIESBROWSESKIN  Image2 in the options window's pnlBrowse: folder glyph,
#                                                   "Folder for double files", close glyph at x 235
#                                                   (imgCloseBrowser 232,-3).
#   Abort.bmp           32 x 33   ABORTGLYPH        imgannuleren (stretched to 25 x 25): red round stop glyph,
#                                                   32-bit with alpha, so it draws cleanly on any background.
#   Settings.ico     16, 32       SETTINGSGLYPH     imgOpties (a picture loads the 32 x 32 gear); the same file
#                                 SETTINGSICON      as an icon: the options window's own icon.
#   Folder.ico       16           FOLDERGLYPH       imgbrowseSource, imgBrowseDestination and the options
#                                 SMALLFOLDER       window's imgBrowse; as an icon: ImageList image 0.
#   Note.ico         16           SMALLNOTE         ImageList image 1: music note.
#   NoMatch.ico      16           SMALLNOMATCH      ImageList image 2: red cross in a circle.
#   Delete.ico       16           SMALLDELETE       ImageList image 3: white cross (dark outline).
#   Tick.ico         16           SMALLTICK         ImageList image 4: green tick (no user).
#   Arrow.ico        16           SMALLARROW        ImageList image 5: blue arrow (no user).
#   KadrelleSmall.ico 16          PROGRAMICON       Image4: the program icon as a picture.
#   Kadrelle.ico     16, 32, 48   MAINICON          the program icon (window, task bar, tray).
#   The ICON names sort after MAINICON on purpose: the shell shows the first icon group as the program's.
#
# Setup (resources/Setup.rc.in)
#   Setup.jpg          441 x 309  SETUPSKIN         imgBack of the setup window: Setup icon and "Setup", close
#                                                   glyph at x 419 (Image1 416,0). Product name and welcome line
#                                                   above y 88; two short paragraphs at y 104..186 that
#                                                   pnlInstellingen (24,88 393x177) covers once shown; button bar
#                                                   y 266..309 behind Cancel, Next and Uninstall (y 275).
#   Locatie.jpg        257 x 222  LOCATIESKIN       imgBackground of the folder dialog: folder glyph,
#                                                   "Installation folder", close glyph at x 235 (Image1 232,0);
#                                                   a frame round ShellTreeView1 (8,32 241x129).
#   Folder.ico       16           FOLDERGLYPH       imgBrowse on pnlInstellingen.
#   Voorbeeld.bmp      206 x 337  VOORBEELD         Image1 of the preview window: a start menu with the
#                                                   Kadrelle entry circled.
#   Setup.ico        16, 32, 48   MAINICON          the setup program's icon.
#
# All pictures share one palette (below); skins are JPEG (quality 92, no chroma subsampling).
set -eo pipefail
cd "$(dirname "$0")/../pictures"
IM=/usr/bin/convert
FONT=DejaVu-Sans
BOLD=DejaVu-Sans-Bold
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# One palette for every window.
STRIP_TOP='#2d6498'
STRIP_BOTTOM='#163a5f'
STRIP_LINE='#6fa3d6'
BODY_TOP='#1e4a76'
BODY_BOTTOM='#12304f'
CARD='#22507e'
CARD_EDGE='#4b80b6'
FRAME_DARK='#0a1d31'
FRAME_LIGHT='#5d92c7'
TEXT_DIM='#c9dcef'
CLOSE_RED='#c8463a'
CLOSE_EDGE='#7a1c14'

# Glyphs are drawn in a 16-unit grid at 8 (or 16) times their size and averaged down: crisp, smooth edges.
glyph() { # name size draw-commands...
    local name=$1 size=$2 scale=$(($2 * 8 / 16))
    shift 2
    $IM -size $((size * 8))x$((size * 8)) xc:none -draw "scale $scale,$scale $*" \
        -filter Box -resize ${size}x${size} "$tmp/$name-$size.png"
}

folder() { # size
    glyph folder "$1" "stroke '#8a5d0c' stroke-width 0.6
        fill '#e2a72e' roundrectangle 1,2.6 7,5.5 0.8,0.8
        fill '#f4c85a' roundrectangle 1,4.2 15,13.6 0.9,0.9
        stroke none fill '#fbe39b' rectangle 1.8,5 14.2,5.8"
}

gear() { # size colour: eight teeth round a ring, outlined by drawing each shape twice
    local teeth="" outline=""
    for angle in 0 45 90 135; do
        outline+="push graphic-context translate 8,8 rotate $angle roundrectangle -1.95,-7.75 1.95,7.75 0.6,0.6 pop graphic-context "
        teeth+="push graphic-context translate 8,8 rotate $angle roundrectangle -1.45,-7.25 1.45,7.25 0.4,0.4 pop graphic-context "
    done
    glyph gearbody "$1" "stroke none fill '#28415a' $outline circle 8,8 8,2.2 fill '$2' $teeth circle 8,8 8,2.7
        fill '#28415a' circle 8,8 8,5.1"
    glyph gearhole "$1" "fill black circle 8,8 8,5.6"
    $IM "$tmp/gearbody-$1.png" "$tmp/gearhole-$1.png" -compose DstOut -composite "$tmp/gear-$1.png"
}

close_button() { # 18 x 18 red rounded button with a white cross
    glyph close 18 "fill '$CLOSE_RED' stroke '$CLOSE_EDGE' stroke-width 0.8 roundrectangle 0.6,0.6 15.4,15.4 3,3
        stroke white stroke-width 1.9 stroke-linecap round line 5,5 11,11 line 11,5 5,11"
}

app_icon() { # name letter colour-top colour-bottom edge size...
    local name=$1 letter=$2 top=$3 bottom=$4 edge=$5
    shift 5
    local parts=()
    for size in "$@"; do
        local big=$((size * 8))
        $IM -size ${big}x${big} gradient:"$top"-"$bottom" \
            \( -size ${big}x${big} xc:none -fill white -draw "roundrectangle $((big / 32)),$((big / 32)) $((big - 1 - big / 32)),$((big - 1 - big / 32)) $((big / 5)),$((big / 5))" \) \
            -alpha off -compose CopyOpacity -composite \
            -fill none -stroke "$edge" -strokewidth $((big / 20)) \
            -draw "roundrectangle $((big / 32)),$((big / 32)) $((big - 1 - big / 32)),$((big - 1 - big / 32)) $((big / 5)),$((big / 5))" \
            -stroke none -fill white -font $BOLD -pointsize $((big * 3 / 4)) -gravity center -annotate +0+$((big / 40)) "$letter" \
            -filter Box -resize ${size}x${size} "$tmp/$name-$size.png"
        parts+=("$tmp/$name-$size.png")
    done
    $IM "${parts[@]}" "$name.ico"
}

# A blue body with a brushed texture (fixed seed, so the pictures come out the same each run).
body() { # width height output
    $IM -size "$1x$2" gradient:"$BODY_TOP"-"$BODY_BOTTOM" \
        \( -size "$1x$2" xc:gray50 -seed 1207 +noise Gaussian -motion-blur 0x14+35 +level 44%,56% \) \
        -compose Overlay -composite "$3"
}

# The title strip: 25 pixels, glyph and caption at the left, the close button at closeX.
strip() { # image width caption glyph-png closeX output
    local image=$1 width=$2 caption=$3 glyphPng=$4 closeX=$5 out=$6
    local textX=8
    local args=()
    if [ -n "$glyphPng" ]; then
        args+=("$glyphPng" -geometry +6+4 -composite)
        textX=28
    fi
    $IM "$image" \
        \( -size "${width}x25" gradient:"$STRIP_TOP"-"$STRIP_BOTTOM" \) -geometry +0+0 -composite \
        -fill "$STRIP_LINE" -draw "line 0,25 $((width - 1)),25" -fill "$FRAME_DARK" -draw "line 0,26 $((width - 1)),26" \
        "${args[@]}" \
        -font $BOLD -pointsize 12 -fill '#0b2036' -annotate +$((textX + 1))+18 "$caption" \
        -fill white -annotate +${textX}+17 "$caption" \
        "$tmp/close-18.png" -geometry +${closeX}+3 -composite \
        "$out"
}

# A panel skin: body, strip, a line of help below the strip and a frame round the panel.
panel() { # width height caption glyph-png closeX help output
    local width=$1 height=$2
    body "$width" "$height" "$tmp/panel.png"
    strip "$tmp/panel.png" "$width" "$3" "$4" "$5" "$tmp/panel.png"
    $IM "$tmp/panel.png" -font $FONT -pointsize 10 -fill "$TEXT_DIM" -annotate +6+37 "$6" \
        -fill none -stroke "$FRAME_LIGHT" -draw "rectangle 0,0 $((width - 1)),$((height - 1))" \
        -quality 92 -sampling-factor 1x1 "$7"
}

# ---- Glyphs ----
folder 16
gear 16 '#e6edf4'
gear 32 '#e6edf4'
close_button
app_icon Kadrelle K '#3a78b8' '#173f68' '#0e2a47' 16 32 48
app_icon Setup S '#43a047' '#1b5e20' '#0f3d13' 16 32 48
$IM "$tmp/Kadrelle-16.png" KadrelleSmall.ico
$IM "$tmp/folder-16.png" Folder.ico
$IM "$tmp/gear-16.png" "$tmp/gear-32.png" Settings.ico

glyph abortdisc 32 "fill '#d93a2b' stroke '#7a140c' stroke-width 0.7 circle 8,8.25 8,1
    fill none stroke '#f08a7f' stroke-width 0.5 arc 2.6,2.9 13.4,13.6 200,340
    fill white stroke none roundrectangle 3.8,6.9 12.2,9.6 0.5,0.5"
$IM -size 32x33 xc:none "$tmp/abortdisc-32.png" -geometry +0+0 -composite \
    -define bmp:format=bmp4 BMP:Abort.bmp

glyph note 16 "fill '#1f4e79' stroke none ellipse 4.6,12.3 2.6,2 -20,340 rectangle 6.4,3 7.6,12.3
    polygon 6.4,2.2 13,1 13,4.2 7.6,5.4 ellipse 11,10.9 2.6,2 -20,340 rectangle 12.8,2 13.6,10.9"
$IM "$tmp/note-16.png" Note.ico
glyph nomatch 16 "fill '#d93a2b' stroke '#7a140c' stroke-width 0.7 circle 8,8 8,1
    stroke white stroke-width 1.8 stroke-linecap round line 5.4,5.4 10.6,10.6 line 10.6,5.4 5.4,10.6"
$IM "$tmp/nomatch-16.png" NoMatch.ico
glyph delete 16 "stroke '#444444' stroke-width 4.2 stroke-linecap round line 3.5,3.5 12.5,12.5 line 12.5,3.5 3.5,12.5
    stroke white stroke-width 2.4 line 3.5,3.5 12.5,12.5 line 12.5,3.5 3.5,12.5"
$IM "$tmp/delete-16.png" Delete.ico
glyph tick 16 "fill none stroke '#1b5e20' stroke-width 3.8 stroke-linecap round stroke-linejoin round polyline 2.5,8.5 6.5,12.5 13.5,3.5
    stroke '#4caf50' stroke-width 2.2 polyline 2.5,8.5 6.5,12.5 13.5,3.5"
$IM "$tmp/tick-16.png" Tick.ico
glyph arrow 16 "fill '#2e74b5' stroke '#163a5f' stroke-width 0.6 stroke-linejoin round polygon 1.5,6 9,6 9,2.5 14.5,8 9,13.5 9,10 1.5,10"
$IM "$tmp/arrow-16.png" Arrow.ico

# ---- Kadrelle: main window ----
W=729 H=471
body $W $H "$tmp/main.png"
strip "$tmp/main.png" $W "Kadrelle" "$tmp/Kadrelle-16.png" 702 "$tmp/main.png"
$IM "$tmp/main.png" \
    -font $FONT -pointsize 11 -fill "$TEXT_DIM" -annotate +96+17 "sorts MP3 files into artist folders" \
    -fill '#3a73ab' -stroke '#6fa3d6' -draw "roundrectangle 673,2 695,23 4,4" -stroke none \
    -fill "$CARD" -stroke "$CARD_EDGE" -draw "roundrectangle 6,27 448,82 5,5" \
    -draw "roundrectangle 604,29 722,84 5,5" -stroke none \
    -fill none -stroke "$FRAME_DARK" -draw "rectangle 7,119 721,393" -draw "rectangle 7,399 721,449" \
    -stroke "$FRAME_LIGHT" -draw "line 6,394 722,394" -draw "line 722,118 722,394" \
    -draw "line 6,450 722,450" -draw "line 722,398 722,450" -stroke none \
    \( -size ${W}x16 gradient:"$STRIP_BOTTOM"-'#0d2640' \) -geometry +0+455 -composite \
    -fill "$STRIP_LINE" -draw "line 0,455 $((W - 1)),455" \
    -font $FONT -pointsize 10 -fill "$TEXT_DIM" -annotate +8+467 "Kadrelle  ·  MP3 sorter" \
    -gravity NorthEast -fill '#9cc8f2' -annotate +$((W - 548))+457 "Visit the Kadrelle web site ›" -gravity NorthWest \
    -quality 92 -sampling-factor 1x1 Main.jpg

panel 266 295 "Source folder" "$tmp/folder-16.png" 244 "Pick the folder that holds the MP3 files" BrowseFile.jpg
panel 266 295 "Destination folder" "$tmp/folder-16.png" 244 "Pick the folder of the artist folders" BrowseDir.jpg
panel 268 297 "Not existing folders" "$tmp/folder-16.png" 246 "Artists that have no folder yet" Nieuwe.jpg

# ---- Kadrelle: options window ----
body 418 259 "$tmp/opties.png"
strip "$tmp/opties.png" 418 "Settings" "$tmp/gear-16.png" 397 "$tmp/opties.png"
$IM "$tmp/opties.png" \
    \( "$tmp/gearbody-32.png" -resize 150x150 -channel A -evaluate multiply 0.08 +channel \) -geometry +300+112 -composite \
    -stroke '#3566968c' -draw "line 8,67 410,67" -draw "line 8,90 410,90" -draw "line 8,165 410,165" -draw "line 8,211 410,211" \
    -stroke "$FRAME_LIGHT" -fill none -draw "rectangle 0,0 417,258" \
    -quality 92 -sampling-factor 1x1 Opties.jpg
panel 257 222 "Folder for double files" "$tmp/folder-16.png" 235 "Where double files are moved to" OptiesBrowse.jpg

# ---- Setup: setup window, folder dialog, preview ----
body 441 309 "$tmp/setup.png"
strip "$tmp/setup.png" 441 "Setup" "$tmp/Setup-16.png" 419 "$tmp/setup.png"
$IM "$tmp/setup.png" \
    "$tmp/Kadrelle-32.png" -geometry +24+36 -composite \
    -font $BOLD -pointsize 22 -fill '#0b2036' -annotate +65+61 "Kadrelle" -fill white -annotate +64+60 "Kadrelle" \
    -font $FONT -pointsize 12 -fill "$TEXT_DIM" -annotate +24+84 "Welcome! This setup installs Kadrelle on your computer." \
    -font $FONT -pointsize 11 -fill "$TEXT_DIM" \
    -annotate +24+118 "Kadrelle sorts your MP3 files into folders" \
    -annotate +24+134 "named after their artists." \
    -annotate +24+166 "Press Next to choose the installation folder," \
    -annotate +24+182 "or Cancel to leave without changing anything." \
    \( -size 441x43 gradient:"$STRIP_BOTTOM"-'#0d2640' \) -geometry +0+266 -composite \
    -fill "$STRIP_LINE" -draw "line 0,266 440,266" \
    -stroke "$FRAME_LIGHT" -fill none -draw "rectangle 0,0 440,308" \
    -quality 92 -sampling-factor 1x1 Setup.jpg

body 257 222 "$tmp/locatie.png"
strip "$tmp/locatie.png" 257 "Installation folder" "$tmp/folder-16.png" 235 "$tmp/locatie.png"
$IM "$tmp/locatie.png" \
    -fill none -stroke "$FRAME_DARK" -draw "rectangle 7,31 249,161" -stroke "$FRAME_LIGHT" -draw "line 250,31 250,162" -draw "line 7,162 250,162" \
    -draw "rectangle 0,0 256,221" \
    -quality 92 -sampling-factor 1x1 Locatie.jpg

# The preview: a start menu whose Kadrelle entry is circled.
menu=(-fill '#ece9e2' -draw "rectangle 0,0 205,306" -fill '#1f4e79' -draw "rectangle 0,0 23,306")
entry() { # y text
    menu+=(-fill '#9aa7b4' -draw "roundrectangle 32,$1 47,$(($1 + 15)) 2,2" -fill black -annotate +56+$(($1 + 12)) "$2")
}
y=12
for name in "Programs" "Documents" "Settings" "Search" "Help" "Run..."; do
    entry $y "$name"
    y=$((y + 30))
done
entry 266 "Shut Down..."
$IM -size 206x337 xc:'#d4d0c8' -font $FONT -pointsize 12 "${menu[@]}" \
    -stroke '#a0a0a0' -draw "line 30,190 198,190" -draw "line 30,254 198,254" -stroke none \
    "$tmp/Kadrelle-16.png" -geometry +32+214 -composite -fill black -annotate +56+226 "Kadrelle" \
    -fill none -stroke '#d21f1f' -strokewidth 3 -draw "ellipse 86,221 62,18 0,360" -stroke none -strokewidth 1 \
    -stroke white -draw "line 0,307 205,307" -stroke none \
    -fill '#d4d0c8' -stroke '#404040' -draw "roundrectangle 3,311 66,333 3,3" -stroke none \
    -fill black -font $BOLD -pointsize 12 -annotate +16+327 "Start" \
    -fill white -font $BOLD -pointsize 14 -annotate 270x270+17+296 "Start menu" \
    -type TrueColor BMP3:Voorbeeld.bmp
