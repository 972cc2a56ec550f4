// An optional listener for what became of each file handed to the filing.
// Front ends that report per-file outcomes set one; the window sets none.
#pragma once

enum class FilingOutcome {
  kCopied,       // a new copy was made in the archive
  kAlreadyHeld,  // an identical copy was found under the photo's date
  kPassedOver,   // not a photo to file: not a JPEG, no capture date, a refused date
  kFailed,       // a photo with a good date that could not be filed
};

using FilingObserver = void (*)(const char* path, FilingOutcome outcome, void* context);

// Called on the filing thread, once for every file that FilePhoto is given,
// after its outcome is known. Pass nullptr to remove it.
void SetFilingObserver(FilingObserver observer, void* context);
