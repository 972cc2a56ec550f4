// Turns one dropped path into filing work: every file at or below it goes to
// FilePhoto, depth-first, passing over names that begin with a dot and the
// archive root itself.
#pragma once

// Walks within the drop open on this thread (drop.h); outside any, the walk
// is a drop of its own with the default settings, ended before it returns.
// path is the caller's writable, zero-terminated buffer. Where the file
// system ignores letter case, an upper-case first letter (the drive letter)
// is lowered in it; nothing else in it changes. Returns at once, and hands
// out no more files, once the drop state is DROP_STOPPING.
void ProcessPath(char* path);

// A dropped path that no call can take: the paths' text holds neither it
// nor its short form (os::ExactPathText). Reported failed, with the reason
// kNameNotRepresentable, in the drop open on this thread (or one of its
// own); shownPath is only shown.
void ProcessUnreachablePath(const char* shownPath);
