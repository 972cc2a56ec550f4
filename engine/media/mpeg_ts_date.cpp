// MPEG transport streams (AVCHD's .MTS, Blu-ray's .m2ts): the recording
// time an AVCHD camcorder writes into its H.264 stream, in the "MDPM"
// block of an SEI message of unregistered user data (UUID 17EE8C60-F84D-
// 11D9-8CD6-0800200C9A66). The block is a count, then 5-byte entries of a
// tag and 4 bytes: 0x18 holds the zone and the year and month, 0x19 the
// day and time, all in BCD. It comes with the first picture, so the
// packets of the first blocks of the file are gathered per stream and
// looked through; no picture data is decoded.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "block_reader.h"
#include "date_result.h"

namespace media {

namespace {

constexpr unsigned char kSync = 0x47;
constexpr size_t kPacket = 188;
// The first picture stands within the first few hundred packets.
constexpr uint64_t kScanLimit = 4 * kBlockSize;
constexpr size_t kMaxStreams = 16;
constexpr uint16_t kNullPid = 0x1FFF;
const unsigned char kMdpmMark[20] = {0x17, 0xEE, 0x8C, 0x60, 0xF8, 0x4D, 0x11, 0xD9, 0x8C, 0xD6,
                                     0x08, 0x00, 0x20, 0x0C, 0x9A, 0x66, 'M',  'D',  'P',  'M'};
constexpr unsigned char kTagDateHigh = 0x18, kTagDateLow = 0x19;

// Where packets begin (0, or 4 behind each 192-byte packet's time code)
// and how far apart they stand; false when neither holds a sync byte at
// the first three packets the file has.
bool FindPacketLayout(BlockReader& reader, uint64_t* first, uint64_t* stride) {
  const uint64_t layouts[2][2] = {{0, kPacket}, {4, kPacket + 4}};
  for (const auto& layout : layouts) {
    int synced = 0;
    for (uint64_t k = 0; k < 3; ++k) {
      const unsigned char* sync = reader.View(layout[0] + k * layout[1], 1);
      if (!sync) break;
      if (*sync != kSync) {
        synced = -1;
        break;
      }
      ++synced;
    }
    if (synced > 0) {
      *first = layout[0];
      *stride = layout[1];
      return true;
    }
  }
  return false;
}

// The stream's bytes from at on, less H.264's emulation prevention bytes
// (00 00 03), up to size bytes.
std::string Unescaped(const std::string& stream, size_t at, size_t size) {
  std::string out;
  for (size_t i = at; i < stream.size() && out.size() < size; ++i) {
    const size_t n = out.size();
    if (stream[i] == 3 && n >= 2 && out[n - 1] == 0 && out[n - 2] == 0) continue;
    out += stream[i];
  }
  return out;
}

bool Bcd(unsigned char byte, int* value) {
  if ((byte >> 4) > 9 || (byte & 0x0F) > 9) return false;
  *value = (byte >> 4) * 10 + (byte & 0x0F);
  return true;
}

// The date of the MDPM block whose mark begins at at in stream.
MediaDate ReadMdpm(const std::string& stream, size_t at) {
  const std::string block = Unescaped(stream, at + sizeof kMdpmMark, 1 + 255 * 5);
  if (block.empty()) return NoDate("an MDPM block cut short");
  const size_t count = static_cast<unsigned char>(block[0]);
  for (size_t i = 0; i + 1 < count && 1 + (i + 2) * 5 <= block.size(); ++i) {
    const unsigned char* high = reinterpret_cast<const unsigned char*>(block.data()) + 1 + i * 5;
    const unsigned char* low = high + 5;
    if (high[0] != kTagDateHigh || low[0] != kTagDateLow) continue;
    int century, year, month, day, hour, minute, second;
    if (!Bcd(high[2], &century) || !Bcd(high[3], &year) || !Bcd(high[4], &month) || !Bcd(low[1], &day) ||
        !Bcd(low[2], &hour) || !Bcd(low[3], &minute) || !Bcd(low[4], &second)) {
      return NoDate("an MDPM recording time that is not in BCD");
    }
    char text[24];
    std::snprintf(text, sizeof text, "%02d%02d:%02d:%02d %02d:%02d:%02d", century, year, month, day, hour, minute,
                  second);
    MediaDate date = Found(DateSource::kMdpm, text);
    // The zone byte: 0x20 its sign, bits 1-4 its hours, 0x01 a half hour;
    // all ones where the camcorder has none.
    const unsigned char zone = high[1];
    if (zone != 0xFF) {
      const int minutes = ((zone >> 1) & 0x0F) * 60 + (zone & 0x01) * 30;
      date.hasZone = true;
      date.zoneMinutes = zone & 0x20 ? -minutes : minutes;
    }
    return date;
  }
  return NoDate("an MDPM block without a recording time");
}

}  // namespace

MediaDate ReadMpegTsDate(MediaSource& source) {
  BlockReader reader(source);
  uint64_t first = 0, stride = 0;
  if (!FindPacketLayout(reader, &first, &stride)) return Malformed("no MPEG transport stream sync bytes");
  std::map<uint16_t, std::string> streams;
  const uint64_t end = reader.Size() < kScanLimit ? reader.Size() : kScanLimit;
  for (uint64_t at = first; at + kPacket <= end; at += stride) {
    const unsigned char* p = reader.View(at, kPacket);
    if (!p) return Malformed("transport stream packet unreadable");
    if (p[0] != kSync) return Malformed("transport stream loses its sync");
    const uint16_t pid = static_cast<uint16_t>(((p[1] & 0x1F) << 8) | p[2]);
    const unsigned control = (p[3] >> 4) & 3;
    size_t payload = 4;
    if (control & 2) payload += 1 + size_t{p[4]};
    if (!(control & 1) || payload >= kPacket || pid == 0 || pid == kNullPid) continue;
    if (streams.size() >= kMaxStreams && streams.find(pid) == streams.end()) continue;
    streams[pid].append(reinterpret_cast<const char*>(p + payload), kPacket - payload);
  }
  for (const auto& stream : streams) {
    const std::string& bytes = stream.second;
    const size_t at = bytes.find(reinterpret_cast<const char*>(kMdpmMark), 0, sizeof kMdpmMark);
    if (at != std::string::npos) return ReadMdpm(bytes, at);
  }
  return NoDate("no MDPM recording time in the video stream's first pictures");
}

}  // namespace media
