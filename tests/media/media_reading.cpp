/*
 * Runs the date reader or the structure check over bytes in memory or a file, and returns the
 * answer together with how much was read. A public call picks the source, then TakeReading or
 * TakeChecking turns the extension into a kind and lets Take do the work and collect the counts.
 * For a path, OverFile wraps the same steps in opening and closing the file. Apart from these,
 * ScopedTimeZone changes the TZ variable of the whole process and puts the earlier state back when
 * it is destroyed.
 */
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
  // An unlisted extension becomes kNone and is still passed on, so tests can see how the library
  // answers an unknown kind.
  return type ? type->kind : media::MediaKind::kNone;
}

// What one run of work over a source found and read.
template <typename Result, typename Work>
Result Take(media::MediaSource& source, Work work) {
  Result result;
  work(source, &result);
  // The counters belong to the source and grow as it is read, so they are copied after the work.
  result.reads = source.Reads();
  result.bytes = source.BytesRead();
  result.largestRead = source.LargestRead();
  return result;
}

Reading TakeReading(const char* extension, media::MediaSource& source) {
  return Take<Reading>(source, [&](media::MediaSource& s, Reading* r) {
    r->date = media::ReadMediaDate(KindOf(extension), s);
  });
}

Checking TakeChecking(const char* extension, media::MediaSource& source) {
  return Take<Checking>(source, [&](media::MediaSource& s, Checking* c) {
    c->structure = media::CheckStructure(KindOf(extension), s);
  });
}

// Runs take over the file at path; opened false when it cannot be opened.
template <typename Result, typename Run>
Result OverFile(const std::string& path, Run take) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    Result result;
    result.opened = false;
    return result;
  }
  media::FileMediaSource source(file);
  Result result = take(source);
  // The source reads through this handle, so it is closed once take has returned; the result
  // already holds its own copy of the counts.
  std::fclose(file);
  return result;
}

void SetZone(const char* tz) {
#ifdef _WIN32
  // On Windows, an assignment with nothing behind the equals sign removes the variable, so null
  // ends as it does with unsetenv below.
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
  return TakeReading(extension, source);
}

Reading ReadPath(const char* extension, const std::string& path) {
  return OverFile<Reading>(path, [&](media::MediaSource& source) { return TakeReading(extension, source); });
}

Checking CheckBytes(const char* extension, const std::string& bytes) {
  media::MemoryMediaSource source(bytes.data(), bytes.size());
  return TakeChecking(extension, source);
}

Checking CheckPath(const char* extension, const std::string& path) {
  return OverFile<Checking>(path, [&](media::MediaSource& source) { return TakeChecking(extension, source); });
}

std::string Fixture(const std::string& name) {
  const char* folder = std::getenv("ZORVANE_MEDIA_FIXTURES");
  // With the variable unset, the path names the missing setting, which then shows in the message
  // of a test that cannot open its fixture.
  return testing_support::JoinPath(folder ? folder : "ZORVANE_MEDIA_FIXTURES-not-set", name);
}

ScopedTimeZone::ScopedTimeZone(const char* tz) {
  const char* old = std::getenv("TZ");
  had_ = old != nullptr;
  // The text is copied before SetZone runs, since changing the environment may invalidate the
  // pointer from getenv. had_ keeps an unset TZ apart from an empty one.
  if (old) old_ = old;
  SetZone(tz);
}

ScopedTimeZone::~ScopedTimeZone() { SetZone(had_ ? old_.c_str() : nullptr); }

}  // namespace media_testing
