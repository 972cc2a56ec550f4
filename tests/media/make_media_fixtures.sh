#!/bin/bash
# Writes the media readers' real fixtures into OUT: photos and videos made
# by the tools people use (ImageMagick, ExifTool, heif-enc, ffmpeg) with
# known capture dates, and copies of goexif's camera samples, so that the
# Windows build's tests (under Wine, or in the emulated machine, which
# takes the build folder along) read the very same files.
# Usage: make_media_fixtures.sh OUT
set -euo pipefail
out="${1:?usage: make_media_fixtures.sh OUT}"
here=$(cd "$(dirname "$0")" && pwd)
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

# Photos that name their camera: make, model and body serial number.
cp photo.jpg camera.jpg
exif -Make='NIKON CORPORATION' -Model='NIKON D750' -SerialNumber=4012345 camera.jpg
heif-enc -q 50 camera.jpg -o camera.heic >/dev/null
cp photo-mm.tif camera-mm.tif
exif -Make=Canon '-Model=Canon EOS 80D' camera-mm.tif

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

# Kinds of older cameras and of phones. ffmpeg writes no IDIT: one is put
# into the AVI's header list as cameras write it (RIFF: id, little-endian
# length, the text, a pad byte), after the AVI layout's description.
ffmpeg -v error -y -f lavfi -i testsrc=duration=1:size=320x240:rate=10 -c:v mjpeg -q:v 8 clip.avi
python3 - <<'PY'
import struct
avi = bytearray(open("clip.avi", "rb").read())
assert avi[:4] == b"RIFF" and avi[8:12] == b"AVI " and avi[12:16] == b"LIST" and avi[20:24] == b"hdrl"
text = b"Mon May 06 07:08:09 2019\n\0"
chunk = b"IDIT" + struct.pack("<I", len(text)) + text + b"\0" * (len(text) % 2)
header_list = struct.unpack("<I", avi[16:20])[0]
avi[20 + header_list:20 + header_list] = chunk
avi[16:20] = struct.pack("<I", header_list + len(chunk))
avi[4:8] = struct.pack("<I", struct.unpack("<I", avi[4:8])[0] + len(chunk))
open("clip-idit.avi", "wb").write(avi)
PY
# An AVCHD camcorder's recording time: the MDPM block in the H.264 stream's
# SEI user data (UUID 17ee8c60-f84d-11d9-8cd6-0800200c9a66), written by
# ffmpeg's h264_metadata filter: two entries, 0x18 (zone +09:00, 2024, 03)
# and 0x19 (the 15th, 10:30:45), in BCD.
mdpm=$(printf 'MDPM\002\030\022\040\044\003\031\025\020\060\105')
ts=(-v error -y -f lavfi -i testsrc=duration=1:size=320x240:rate=25 -c:v libx264 -pix_fmt yuv420p
    -bsf:v "h264_metadata=sei_user_data=17ee8c60-f84d-11d9-8cd6-0800200c9a66+$mdpm")
ffmpeg "${ts[@]}" -f mpegts clip.mts
ffmpeg "${ts[@]}" -mpegts_m2ts_mode 1 -f mpegts clip.m2ts
ffmpeg -v error -y -f lavfi -i testsrc=duration=1:size=320x240:rate=25 -c:v libx264 -pix_fmt yuv420p -f mpegts clip-undated.mts
ffmpeg -v error -y -f lavfi -i testsrc=duration=1:size=176x144:rate=10 -c:v h263 \
  -metadata creation_time=2019-05-06T07:08:09Z -f 3g2 clip.3g2
convert plain.jpg -resize 400x300 photo.webp
exif -DateTimeOriginal='2021:03:04 05:06:07' photo.webp
# ImageMagick keeps a profile it has no chunk for as a zTXt "Raw profile
# type app1": the EXIF record, "Exif\0\0" first, in hex.
convert photo.jpg EXIF:exif.bin
convert plain.jpg -resize 40x30 -profile APP1:exif.bin profile.png
rm exif.bin
# A multi-picture file: the dated JPEG, then a second image.
cat photo.jpg plain.jpg > photo.mpo

# A travel card: a phone's photos in Tokyo (+09:00) and videos of the same
# hours whose movie headers hold UTC, a companion's camera still on New York
# time (-04:00), an iPhone's movie with its own offset, a GoPro's movie whose
# header holds its clock's wall-clock time, and two movies either side of
# Berlin's change to summer time (2022-03-27 01:00 UTC).
tokyo=(-Make=Google '-Model=Pixel 7')
cp plain.jpg travel-tokyo.jpg
exif "${tokyo[@]}" '-DateTimeOriginal=2022:07:01 06:00:00' -OffsetTimeOriginal=+09:00 travel-tokyo.jpg
heif-enc -q 50 travel-tokyo.jpg -o travel-tokyo.heic >/dev/null
cp plain.jpg travel-camera.jpg
exif -Make=Canon '-Model=Canon EOS R6' -SerialNumber=032021000123 '-DateTimeOriginal=2022:06:30 16:10:00' \
  -OffsetTime=-04:00 travel-camera.jpg
movie=(-v error -y -f lavfi -i testsrc=duration=1:size=320x240:rate=10 -c:v libx264 -pix_fmt yuv420p)
ffmpeg "${movie[@]}" -metadata creation_time=2022-06-30T20:00:00Z travel-android.mp4
ffmpeg "${movie[@]}" -metadata creation_time=2022-06-30T21:10:00Z travel-android-late.mp4
ffmpeg "${movie[@]}" -metadata creation_time=2022-06-30T20:50:00Z travel-camera.mp4
exif -Keys:Make=Canon '-Keys:Model=Canon EOS R6' travel-camera.mp4
ffmpeg "${movie[@]}" -metadata creation_time=2022-06-30T20:30:00Z -f mov travel-iphone.mov
exif -Keys:Make=Apple '-Keys:Model=iPhone 13' '-Keys:CreationDate=2022:07:01 05:30:00+09:00' travel-iphone.mov
ffmpeg "${movie[@]}" -metadata creation_time=2022-06-30T20:40:00Z travel-xmp.mp4
exif '-XMP-xmp:CreateDate=2022:07:01 05:40:00+09:00' travel-xmp.mp4
# GoPro: the header holds 17:00:00 of the camera's clock; udta/FIRM, its
# firmware's version, as GoPro's GPMF documentation lays it out.
ffmpeg "${movie[@]}" -metadata creation_time=2022-07-01T17:00:00Z travel-gopro.mp4
"$here/add_udta_box.py" travel-gopro.mp4 FIRM HD9.01.01.72.00
cp plain.jpg travel-gopro.jpg
exif -Make=GoPro '-Model=HERO9 Black' '-DateTimeOriginal=2022:07:01 17:00:05' travel-gopro.jpg
# Six hours before the Tokyo photo's 21:00:00 UTC, and a second more.
ffmpeg "${movie[@]}" -metadata creation_time=2022-06-30T15:00:00Z travel-span-edge.mp4
ffmpeg "${movie[@]}" -metadata creation_time=2022-06-30T14:59:59Z travel-span-past.mp4
ffmpeg "${movie[@]}" -metadata creation_time=2022-03-27T00:30:00Z travel-dst-before.mp4
ffmpeg "${movie[@]}" -metadata creation_time=2022-03-27T01:30:00Z travel-dst-after.mp4

cp "$goexif"/samples/*.jpg goexif/
cp "$goexif"/sample1.jpg "$goexif"/corrupt/*.jpg goexif/
touch done.stamp
