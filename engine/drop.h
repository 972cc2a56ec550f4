// A drop: every path of one drop is filed within one ScopedDrop, which holds
// the drop's settings and ends the drop when it goes. The front ends open
// one around the paths they hand to ProcessPath (walker.h) or FilePhoto
// (filing.h), which file into the drop open on their thread; outside any,
// each call is a drop of its own with the default settings.
#pragma once

#include <memory>

#include "drop_settings.h"

class DropSession;

class ScopedDrop {
 public:
  // Opens a drop on this thread; it stays open until End or the scope's end.
  explicit ScopedDrop(const DropSettings& settings);
  ~ScopedDrop();
  ScopedDrop(const ScopedDrop&) = delete;
  ScopedDrop& operator=(const ScopedDrop&) = delete;

  // Ends the drop, even after a stop: its last batch is flushed and named,
  // and the names flushed, and every photo left is reported. Later calls do
  // nothing. True when every copy the drop wrote reached its archive name.
  bool End();

  // The drop's own state, for the engine's filing steps.
  DropSession& Session() { return *session_; }

  // The session of the drop open on this thread, or nullptr.
  static DropSession* OpenOnThisThread();

 private:
  std::unique_ptr<DropSession> session_;
  bool open_ = true;
  DropSession* outer_;  // the drop open here before this one, open again after
};
