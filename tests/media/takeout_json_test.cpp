// Google Takeout's metadata files: photoTakenTime's timestamp in either of
// its forms, creationTime never, and every text that is no JSON refused.
#include <gtest/gtest.h>

#include <string>

#include "takeout_json.h"

namespace {

using media::TakeoutJsonOutcome;

// The length is passed along with the pointer, so a zero byte inside the text is seen as part of
// it and does not end it early.
media::TakeoutJson Parse(const std::string& text) { return media::ParseTakeoutJson(text.data(), text.size()); }

// A Takeout file as exported, with the upload's time first.
const char kExported[] =
    "{\n  \"title\": \"IMG-20170203-WA0026.jpg\",\n  \"description\": \"\",\n  \"imageViews\": \"3\",\n"
    "  \"creationTime\": {\n    \"timestamp\": \"1600000000\",\n    \"formatted\": \"13 Sep 2020, 12:26:40 UTC\"\n  },\n"
    "  \"photoTakenTime\": {\n    \"timestamp\": \"1486139025\",\n    \"formatted\": \"3 Feb 2017, 16:23:45 UTC\"\n  },\n"
    "  \"geoData\": {\"latitude\": 52.5, \"longitude\": -13.4e0, \"altitude\": 0.0},\n"
    "  \"people\": [{\"name\": \"A \\\"B\\\" \\u00e9\"}],\n  \"url\": \"https:\\/\\/photos\"\n}\n";

// The exported sample has the upload's 1600000000 before the wanted 1486139025, so a parser taking
// the first timestamp it meets would fail. Only photoTakenTime directly in the top object counts.
// Valid JSON without a usable time gives kNoTime, not kMalformed. The case with too many digits
// has 19 and would still fit an int64_t, so the accepted length is shorter than the type allows.
TEST(TakeoutJson, TakesPhotoTakenTimeAndNeverTheUploadTime) {
  struct Case {
    const char* what;
    std::string text;
    TakeoutJsonOutcome outcome;
    int64_t seconds;
  } const kCases[] = {
      {"an exported file", kExported, TakeoutJsonOutcome::kTaken, 1486139025},
      {"a number", R"({"photoTakenTime": {"timestamp": 1486139025}})", TakeoutJsonOutcome::kTaken, 1486139025},
      {"taken time before the upload's",
       R"({"photoTakenTime": {"formatted": "x", "timestamp": "42"}, "creationTime": {"timestamp": "7"}})",
       TakeoutJsonOutcome::kTaken, 42},
      {"upload time only", R"({"creationTime": {"timestamp": "1600000000"}})", TakeoutJsonOutcome::kNoTime, 0},
      {"a timestamp nested deeper", R"({"other": {"photoTakenTime": {"timestamp": "5"}}})",
       TakeoutJsonOutcome::kNoTime, 0},
      {"no timestamp", R"({"photoTakenTime": {"formatted": "3 Feb 2017"}})", TakeoutJsonOutcome::kNoTime, 0},
      {"photoTakenTime not an object", R"({"photoTakenTime": "1486139025"})", TakeoutJsonOutcome::kNoTime, 0},
      {"a fraction", R"({"photoTakenTime": {"timestamp": 1486139025.5}})", TakeoutJsonOutcome::kNoTime, 0},
      {"negative", R"({"photoTakenTime": {"timestamp": -5}})", TakeoutJsonOutcome::kNoTime, 0},
      {"zero, Takeout's unknown", R"({"photoTakenTime": {"timestamp": "0"}})", TakeoutJsonOutcome::kNoTime, 0},
      {"not digits", R"({"photoTakenTime": {"timestamp": "14861x9025"}})", TakeoutJsonOutcome::kNoTime, 0},
      {"too many digits", R"({"photoTakenTime": {"timestamp": "1234567890123456789"}})", TakeoutJsonOutcome::kNoTime,
       0},
      {"an array at the top", R"([{"photoTakenTime": {"timestamp": "5"}}])", TakeoutJsonOutcome::kNoTime, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const media::TakeoutJson json = Parse(c.text);
    EXPECT_EQ(json.outcome, c.outcome) << json.reason;
    // The seconds are compared only for a time that was taken; the zeros in the other rows are
    // fillers.
    if (c.outcome == TakeoutJsonOutcome::kTaken) {
      EXPECT_EQ(json.seconds, c.seconds);
    }
  }
}

TEST(TakeoutJson, RefusesWhatIsNoJsonText) {
  // Several of these hold a usable timestamp and go wrong only afterwards, for instance by one
  // closing brace too many. The parser therefore has to read to the end of the text before it
  // reports a time. The number cases follow JSON's own grammar: no leading zero, and at least one
  // digit before and after the point and in the exponent.
  const char* const kBroken[] = {
      "",
      "   ",
      "{",
      R"({"photoTakenTime": {"timestamp": "5"})",
      R"({"photoTakenTime": {"timestamp": "5"}}})",
      R"({"photoTakenTime": {"timestamp": "5"},})",
      R"({"a" 1})",
      R"({a: 1})",
      R"({"a": 01})",
      R"({"a": 1.})",
      R"({"a": .5})",
      R"({"a": 1e})",
      R"({"a": -})",
      R"({"a": tru})",
      R"({"a": "\x"})",
      R"({"a": "\u12G4"})",
      "{\"a\": \"line\nbreak\"}",
      R"({"a": "unterminated)",
      R"({"a": [1, 2,]})",
      R"({"a": [1 2]})",
      "{\"a\": 1} trailing",
      "<?xml version=\"1.0\"?>",
  };
  for (const char* text : kBroken) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Parse(text).outcome, TakeoutJsonOutcome::kMalformed);
  }
  // A zero byte inside is no JSON either.
  EXPECT_EQ(Parse(std::string("{\"a\": 1}\0", 9)).outcome, TakeoutJsonOutcome::kMalformed);
}

TEST(TakeoutJson, NestingIsBoundedWithoutExhaustingTheStack) {
  // Sixty levels are valid JSON that merely holds no time, so they must be read through. The exact
  // limit is not tested, only that it lies between this depth and 100000.
  const std::string shallow = std::string(60, '[') + std::string(60, ']');
  EXPECT_EQ(Parse(shallow).outcome, TakeoutJsonOutcome::kNoTime);
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // The brackets are balanced, so depth alone is the reason for refusal. A parser that recursed
  // for each level without a limit could run out of stack here.
  EXPECT_EQ(Parse(deep).outcome, TakeoutJsonOutcome::kMalformed);
  // The text around the filler adds nine bytes, which puts the whole just over the limit. It is
  // otherwise valid JSON, so only its size can make it malformed.
  const std::string tooLarge = "{\"a\": \"" + std::string(media::kMaxTakeoutJsonSize, 'x') + "\"}";
  EXPECT_EQ(Parse(tooLarge).outcome, TakeoutJsonOutcome::kMalformed);
}

}  // namespace
