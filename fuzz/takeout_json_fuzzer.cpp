// Any bytes at all, read as a Google Takeout JSON: no crash, no deep
// recursion, and a result that is whole.
#include <cstdint>
#include <cstdlib>

#include "takeout_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const media::TakeoutJson json = media::ParseTakeoutJson(reinterpret_cast<const char*>(data), size);
  if (json.outcome == media::TakeoutJsonOutcome::kTaken) {
    if (json.seconds <= 0) std::abort();
  } else if (json.reason == nullptr || json.reason[0] == '\0') {
    std::abort();
  }
  return 0;
}
