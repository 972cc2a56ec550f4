#!/bin/bash
# Writes the media readers' real fixtures into OUT: photos and videos made
# by the tools people use (ImageMagick, ExifTool, heif-enc, ffmpeg) with
# known capture dates, and copies of goexif's camera samples, so that the
# Windows build's tests (under Wine, or in the emulated machine, which
# takes the build folder along) read the very same files.
# Usage: make_media_fixtures.sh OUT
set -euo pipefail
out="${1:?usage: make_media_fixtures.sh OUT}"
goexif=/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif
for tool in convert exiftool heif-enc ffmpeg; do
  command -v "$tool" >/dev/null || { echo "make_media_fixtures: $tool is missing; run tools/setup.sh" >&2; exit 1; }
done
[ -d "$goexif/samples" ] || { echo "make_media_fixtures: goexif's samples are missing; run tools/setup.sh" >&2; exit 1; }

rm -rf "$out"
mkdir -p "$out/goexif"
cd "$out"
exif() { exiftool -q -q -overwrite_original "$@"; }

# A JPEG as ImageMagick writes it: JFIF's APP0 first; ExifTool puts the
# EXIF segment behind it. Noise gives the files a camera's sizes, so that
# the readers' figures tell what they take from files of real size.
convert -size 1600x1200 gradient:red-blue -attenuate 0.5 +noise Gaussian -quality 90 plain.jpg
cp plain.jpg photo.jpg
exif -DateTimeOriginal='2021:03:04 05:06:07' -CreateDate='2021:03:04 05:06:08' photo.jpg
cp plain.jpg digitized.jpg
exif -CreateDate='2021:03:04 05:06:08' digitized.jpg

# HEIC encoded from the dated JPEG, which carries its EXIF along.
heif-enc -q 50 photo.jpg -o photo.heic >/dev/null

convert plain.jpg -resize 400x300 photo.png
convert plain.jpg -resize 40x30 plain.png
exif -DateTimeOriginal='2021:03:04 05:06:07' photo.png

convert plain.jpg -resize 800x600 -define tiff:endian=lsb photo-ii.tif
convert plain.jpg -resize 800x600 -define tiff:endian=msb photo-mm.tif
exif -DateTimeOriginal='2021:03:04 05:06:07' photo-ii.tif photo-mm.tif

# ffmpeg writes moov behind the media data unless told to move it.
video=(-v error -y -f lavfi -i testsrc=duration=4:size=640x480:rate=30 -c:v mpeg4 -q:v 4
       -metadata creation_time=2020-08-27T21:16:12Z)
ffmpeg "${video[@]}" clip.mp4
ffmpeg "${video[@]}" -movflags +faststart clip-faststart.mp4
ffmpeg "${video[@]}" clip.mov
cp clip.mov clip-apple.mov
exif '-Keys:CreationDate=2020:08:27 23:16:12+02:00' clip-apple.mov
# The Live Photo's video: the same second as photo.heic.
cp clip.mov live.mov
exif '-Keys:CreationDate=2021:03:04 05:06:07+01:00' live.mov

# Live Photo halves with Apple's content identifier. ExifTool writes the
# still's (tag 0x0011, which it calls MediaGroupUUID) into an Apple maker
# note that is there already, so a seed of one is put in first: "Apple iOS",
# version 1, big-endian, two entries (0x0001 = 14, 0x0011 a blank UUID).
live_id=5E1F0E0A-1234-4C4D-9E9F-0123456789AB
printf 'Apple iOS\0\0\001MM\0\002\0\001\0\011\0\0\0\001\0\0\0\016\0\021\0\002\0\0\0\045\0\0\0\054\0\0\0\0%s\0' \
  00000000-0000-0000-0000-000000000000 > apple-note.bin
convert plain.jpg -resize 400x300 live-still.jpg
exif -DateTimeOriginal='2021:03:04 05:06:07' '-MakerNotes<=apple-note.bin' live-still.jpg
exif -Apple:MediaGroupUUID=$live_id live-still.jpg
rm apple-note.bin
heif-enc -q 50 live-still.jpg -o live-still.heic >/dev/null
# The movie's key is no tag ExifTool knows by name: a user-defined one.
keys_config=$(mktemp)
cat > "$keys_config" <<'CONFIG'
%Image::ExifTool::UserDefined = (
    'Image::ExifTool::QuickTime::Keys' => {
        'content.identifier' => { Name => 'LiveContentIdentifier' },
    },
);
1;
CONFIG
cp live.mov live-id.mov
exiftool -config "$keys_config" -q -q -overwrite_original -Keys:LiveContentIdentifier=$live_id live-id.mov
cp live.mov live-other-id.mov
exiftool -config "$keys_config" -q -q -overwrite_original \
  -Keys:LiveContentIdentifier=7C3A1B2D-0000-4000-8000-00000000000F live-other-id.mov
rm "$keys_config"

cp "$goexif"/samples/*.jpg goexif/
cp "$goexif"/sample1.jpg "$goexif"/corrupt/*.jpg goexif/
touch done.stamp
