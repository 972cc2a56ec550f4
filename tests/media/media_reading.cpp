#include "media_reading.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "media_kind.h"
#include "media_source.h"
#include "temp_dir.h"

namespace media_testing {

namespace {

media::MediaKind KindOf(const char* extension) {
  const media::MediaType* type = media::FindMediaType(extension);
  return type ? type->kind : media::MediaKind::kNone;
}

Reading Take(const char* extension, media::MediaSource& source) {
  Reading reading;
  reading.date = media::ReadMediaDate(KindOf(extension), source);
  reading.reads = source.Reads();
  reading.bytes = source.BytesRead();
  reading.largestRead = source.LargestRead();
  return reading;
}

void SetZone(const char* tz) {
#ifdef _WIN32
  std::string setting = std::string("TZ=") + (tz ? tz : "");
  _putenv(setting.c_str());
  _tzset();
#else
  if (tz) {
    setenv("TZ", tz, 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
#endif
}

}  // namespace

Reading ReadBytes(const char* extension, const std::string& bytes) {
  return ReadBytes(extension, bytes.data(), bytes.size());
}

Reading ReadBytes(const char* extension, const char* data, size_t size) {
  media::MemoryMediaSource source(data, size);
  return Take(extension, source);
}

Reading ReadPath(const char* extension, const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    Reading reading;
    reading.opened = false;
    return reading;
  }
  media::FileMediaSource source(file);
  Reading reading = Take(extension, source);
  std::fclose(file);
  return reading;
}

std::string Fixture(const std::string& name) {
  const char* folder = std::getenv("ZORVANE_MEDIA_FIXTURES");
  return testing_support::JoinPath(folder ? folder : "ZORVANE_MEDIA_FIXTURES-not-set", name);
}

ScopedTimeZone::ScopedTimeZone(const char* tz) {
  const char* old = std::getenv("TZ");
  had_ = old != nullptr;
  if (old) old_ = old;
  SetZone(tz);
}

ScopedTimeZone::~ScopedTimeZone() { SetZone(had_ ? old_.c_str() : nullptr); }

}  // namespace media_testing
