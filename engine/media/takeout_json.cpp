#include "takeout_json.h"

#include <cstring>

namespace media {

namespace {

// Deeper nesting than Takeout ever writes is refused, so that the parse's
// recursion stays small whatever the file holds.
constexpr int kMaxDepth = 64;

// Where a value of interest lies in the text.
struct Span {
  const char* start = nullptr;
  size_t length = 0;
  bool isString = false;
};

// A recursive-descent check of one JSON text, which notes the span of
// photoTakenTime.timestamp when the top-level object leads to it.
class Parser {
 public:
  Parser(const char* data, size_t size) : p_(data), end_(data + size) {}

  // True when the text is one JSON value with nothing but space around it.
  bool ParseDocument() {
    SkipSpace();
    if (!ParseValue(0, Place::kOther)) return false;
    SkipSpace();
    return p_ == end_;
  }

  const Span& Timestamp() const { return timestamp_; }
  bool SawTakenTime() const { return sawTakenTime_; }
  const char* Problem() const { return problem_; }

 private:
  // What the value being parsed is, as far as the timestamp is concerned.
  enum class Place { kOther, kTopLevel, kTakenTime, kTimestamp };

  bool Fail(const char* problem) {
    if (!problem_) problem_ = problem;
    return false;
  }

  void SkipSpace() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
  }

  bool Literal(const char* word) {
    size_t length = std::strlen(word);
    if (static_cast<size_t>(end_ - p_) < length || std::memcmp(p_, word, length) != 0) return Fail("unknown word");
    p_ += length;
    return true;
  }

  static bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

  // A string from its opening quote; *span gets its contents as written.
  bool ParseString(Span* span) {
    ++p_;  // the opening quote
    const char* start = p_;
    while (p_ < end_) {
      unsigned char c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        span->start = start;
        span->length = static_cast<size_t>(p_ - start);
        span->isString = true;
        ++p_;
        return true;
      }
      if (c < 0x20) return Fail("control character in a string");
      if (c == '\\') {
        if (end_ - p_ < 2) break;
        char escaped = p_[1];
        if (escaped == 'u') {
          if (end_ - p_ < 6) break;
          for (int i = 2; i < 6; ++i) {
            if (!IsHex(p_[i])) return Fail("bad \\u escape");
          }
          p_ += 6;
          continue;
        }
        if (!std::strchr("\"\\/bfnrt", escaped) || escaped == '\0') return Fail("bad escape");
        p_ += 2;
        continue;
      }
      ++p_;
    }
    return Fail("string runs past the end");
  }

  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  bool Digits() {
    if (p_ == end_ || !IsDigit(*p_)) return Fail("number without digits");
    while (p_ < end_ && IsDigit(*p_)) ++p_;
    return true;
  }

  bool ParseNumber(Span* span) {
    const char* start = p_;
    if (*p_ == '-') ++p_;
    if (p_ < end_ && *p_ == '0') {
      ++p_;
    } else if (!Digits()) {
      return false;
    }
    if (p_ < end_ && *p_ == '.') {
      ++p_;
      if (!Digits()) return false;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!Digits()) return false;
    }
    span->start = start;
    span->length = static_cast<size_t>(p_ - start);
    span->isString = false;
    return true;
  }

  static bool KeyIs(const Span& key, const char* name) {
    return key.length == std::strlen(name) && std::memcmp(key.start, name, key.length) == 0;
  }

  // The members of an object or the elements of an array, from its opening
  // character on: item() for each, separated by commas, up to close.
  template <typename Item>
  bool ParseList(char close, const char* expected, Item item) {
    ++p_;  // the opening brace or bracket
    SkipSpace();
    if (p_ < end_ && *p_ == close) {
      ++p_;
      return true;
    }
    while (true) {
      SkipSpace();
      if (!item()) return false;
      SkipSpace();
      if (p_ < end_ && *p_ == ',') {
        ++p_;
        continue;
      }
      if (p_ < end_ && *p_ == close) {
        ++p_;
        return true;
      }
      return Fail(expected);
    }
  }

  bool ParseObject(int depth, Place place) {
    return ParseList('}', "',' or '}' expected", [&] {
      if (p_ == end_ || *p_ != '"') return Fail("object key expected");
      Span key;
      if (!ParseString(&key)) return false;
      SkipSpace();
      if (p_ == end_ || *p_ != ':') return Fail("':' expected");
      ++p_;
      SkipSpace();
      Place inner = Place::kOther;
      if (place == Place::kTopLevel && KeyIs(key, "photoTakenTime") && !sawTakenTime_) {
        sawTakenTime_ = true;
        inner = Place::kTakenTime;
      } else if (place == Place::kTakenTime && KeyIs(key, "timestamp") && !timestamp_.start) {
        inner = Place::kTimestamp;
      }
      return ParseValue(depth + 1, inner);
    });
  }

  bool ParseArray(int depth) {
    return ParseList(']', "',' or ']' expected", [&] { return ParseValue(depth + 1, Place::kOther); });
  }

  // place kOther for every value but the document itself and the path to
  // the timestamp.
  bool ParseValue(int depth, Place place) {
    if (depth > kMaxDepth) return Fail("nested too deep");
    if (p_ == end_) return Fail("value expected");
    if (place == Place::kOther && depth == 0) place = Place::kTopLevel;
    Span value;
    switch (*p_) {
      case '{': return ParseObject(depth, place);
      case '[': return ParseArray(depth);
      case '"':
        if (!ParseString(&value)) return false;
        break;
      case 't': return Literal("true");
      case 'f': return Literal("false");
      case 'n': return Literal("null");
      default:
        if (*p_ != '-' && !IsDigit(*p_)) return Fail("value expected");
        if (!ParseNumber(&value)) return false;
        break;
    }
    if (place == Place::kTimestamp) timestamp_ = value;
    return true;
  }

  const char* p_;
  const char* end_;
  const char* problem_ = nullptr;
  Span timestamp_;
  bool sawTakenTime_ = false;
};

// Whole seconds from digits alone, without overflow; false otherwise.
bool ReadSeconds(const Span& span, int64_t* seconds) {
  if (span.length == 0 || span.length > 18) return false;
  int64_t value = 0;
  for (size_t i = 0; i < span.length; ++i) {
    char c = span.start[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  *seconds = value;
  return true;
}

TakeoutJson Result(TakeoutJsonOutcome outcome, const char* reason) {
  TakeoutJson json;
  json.outcome = outcome;
  json.reason = reason;
  return json;
}

}  // namespace

TakeoutJson ParseTakeoutJson(const char* data, size_t size) {
  if (size > kMaxTakeoutJsonSize) return Result(TakeoutJsonOutcome::kMalformed, "too large for a Takeout JSON");
  Parser parser(data, size);
  if (!parser.ParseDocument()) {
    return Result(TakeoutJsonOutcome::kMalformed, parser.Problem() ? parser.Problem() : "text after the JSON value");
  }
  if (!parser.SawTakenTime()) return Result(TakeoutJsonOutcome::kNoTime, "no photoTakenTime");
  const Span& stamp = parser.Timestamp();
  if (!stamp.start) return Result(TakeoutJsonOutcome::kNoTime, "photoTakenTime without a timestamp");
  TakeoutJson json;
  if (!ReadSeconds(stamp, &json.seconds)) {
    return Result(TakeoutJsonOutcome::kNoTime, "photoTakenTime's timestamp is not whole seconds");
  }
  // Takeout writes 0 where it knows no time.
  if (json.seconds == 0) return Result(TakeoutJsonOutcome::kNoTime, "photoTakenTime's timestamp is 0");
  json.outcome = TakeoutJsonOutcome::kTaken;
  return json;
}

}  // namespace media
