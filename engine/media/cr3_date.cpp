// CR3: Canon's box in moov (a uuid box of Canon's own type) holds the
// metadata as TIFF structures; CMT2 is the Exif IFD with a TIFF header.
#include "bmff_box.h"
#include "date_result.h"
#include "tiff_walk.h"

namespace media {

namespace {

MediaDate BoxProblem(FindResult found, const char* missing) {
  return found == FindResult::kMissing ? NoDate(missing) : Malformed("box broken");
}

}  // namespace

MediaDate ReadCr3Date(MediaSource& source) {
  BlockReader reader(source);
  Box moov, canon, cmt2;
  FindResult found = FindBox(reader, 0, reader.Size(), "moov", &moov);
  if (found != FindResult::kFound) return BoxProblem(found, "no moov box");
  found = FindBox(reader, moov.payload, moov.end, "uuid", &canon, kCanonUuid);
  if (found != FindResult::kFound) return BoxProblem(found, "no Canon metadata box");
  found = FindBox(reader, canon.payload, canon.end, "CMT2", &cmt2);
  if (found != FindResult::kFound) return BoxProblem(found, "no Exif IFD (CMT2)");
  return WalkTiff(reader, cmt2.payload, cmt2.end - cmt2.payload, TiffLayout::kExifFirst);
}

}  // namespace media
