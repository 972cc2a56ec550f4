// Filing a folder's files shot by shot: each shot's files under one date
// and one number, its companions beside it, as the shot grouping
// (shot_grouping.h) makes them out. zorvane-file's default; the window's
// rules file every file on its own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "companion_kind.h"
#include "decision.h"
#include "folder_photo_zones.h"
#include "os.h"
#include "shot_grouping.h"
#include "shot_number.h"

class DropSession;

class FolderShots {
 public:
  // paths: the files of one folder, in the order the walker meets them.
  FolderShots(DropSession& drop, std::vector<std::string> paths);
  ~FolderShots();
  FolderShots(const FolderShots&) = delete;
  FolderShots& operator=(const FolderShots&) = delete;

  // The walker has come to file i: a file of no shot is filed as ever, an
  // orphan companion reported; the first media file of a group files the
  // group's shots with their companions; a companion met before its owner
  // waits for it.
  void FileAt(size_t i);

 private:
  struct Member;
  struct Shot;
  void FileGroup(size_t group);
  void FileShot(const std::vector<size_t>& members, std::vector<std::unique_ptr<Member>>& all);
  Shot MakeShot(const std::vector<size_t>& members, std::vector<std::unique_ptr<Member>>& all);
  bool ChooseNumber(const Shot& shot, ShotNumber* choice);
  void FileOthers(const Shot& shot, const ShotNumber& choice, const Decision* notFiled);
  void FileCompanions(const Shot& shot, const NumberedName& main, const Decision* notFiled);
  Decision FileOtherAt(const Shot& shot, const char* path, os::SourceFile& source, const NumberedName& name);
  Decision FileSidecarVersion(const char* path, os::SourceFile& source, const NumberedName& name, CompanionKind kind,
                              const Decision& differs);
  void Report(const Shot& shot, size_t file, Decision decision, const char* kind, const char* dateSource);
  void ReportAll(const Shot& shot, const Decision& first, const Decision& rest);
  const char* ExtensionOf(size_t file) const;
  std::string CompanionTail(size_t companion) const;

  DropSession& drop_;
  std::vector<std::string> paths_;
  FolderPlan plan_;
  // The offsets its photos record, for the zone of a movie's UTC header.
  FolderPhotoZones photoZones_;
  std::vector<bool> groupFiled_;
  // A file read as another kind than its name's: that kind's archive
  // extension; nullptr for every other.
  std::vector<const char*> extensions_;
};
