#include "sum_store.h"

#include <cstring>
#include <ctime>

#include "small_files.h"
#include "sum_journal.h"

namespace {

std::string InFolder(const std::string& folder, const std::string& name) { return folder + os::kSeparator + name; }

bool ReadManifestFile(const std::string& path, ManifestText* text, os::Error* error) {
  std::string bytes;
  bool exists = false;
  if (!os::ReadSmallFile(path.c_str(), &bytes, &exists, error)) return false;
  *text = ParseManifest(bytes);
  return true;
}

// The journals in folder, by name.
std::vector<std::string> JournalNames(const std::string& folder) {
  std::vector<std::string> found;
  os::CopyOwner owner;
  for (const std::string& name : os::FolderNames(folder)) {
    if (os::ReadSumJournalName(name.c_str(), &owner)) found.push_back(name);
  }
  return found;
}

// The manifest and every journal of folder, merged; *fromManifest the
// manifest's own.
bool ReadAll(const std::string& folder, ManifestText* all, ManifestText* fromManifest, os::Error* error) {
  if (!ReadManifestFile(InFolder(folder, kManifestName), fromManifest, error)) return false;
  *all = *fromManifest;
  all->tornTail = false;
  for (const std::string& name : JournalNames(folder)) {
    ManifestText journal;
    if (!ReadManifestFile(InFolder(folder, name), &journal, error)) return false;
    MergeSums(journal, all);
  }
  return true;
}

// True when manifest has a sum for every one of names.
bool HoldsAll(const ManifestText& manifest, const std::set<std::string>& names) {
  std::set<std::string> held;
  for (const SumLine& sum : manifest.sums) held.insert(sum.name);
  for (const std::string& name : names) {
    if (!held.count(name)) return false;
  }
  return true;
}

}  // namespace

bool IsSumFileName(const char* name) {
  os::CopyOwner owner;
  return std::strcmp(name, kManifestName) == 0 || os::ReadSumJournalName(name, &owner);
}

bool ReadDayFolderSums(const std::string& folder, ManifestText* sums, os::Error* error, bool* shown) {
  ManifestText manifest;
  if (!ReadAll(folder, sums, &manifest, error)) return false;
  if (shown) *shown = sums->sums.size() == manifest.sums.size() && !manifest.tornTail;
  return true;
}

SumWriter::Journal& SumWriter::JournalIn(const std::string& folder) {
  Journal& journal = journals_[folder];
  const uint64_t now = static_cast<uint64_t>(std::time(nullptr));
  if (journal.name.empty() || now < journal.made || now - journal.made >= os::kSumJournalLifeSeconds) {
    const os::CopyOwner owner = os::ThisCopyOwner();
    journal.name = os::SumJournalName(owner);
    journal.made = owner.made;
    journal.names.clear();
  }
  return journal;
}

bool SumWriter::Record(const std::string& folder, const std::vector<SumLine>& lines, os::Error* error,
                       os::SmallFileFlush* together) {
  if (lines.empty()) return true;
  Journal& journal = JournalIn(folder);
  std::string text;
  for (const SumLine& line : lines) text += FormatSumLine(line);
  if (!os::AppendDurably(InFolder(folder, journal.name).c_str(), text, error, together)) return false;
  for (const SumLine& line : lines) journal.names.insert(line.name);
  return true;
}

// A journal is done with when its writer is gone, or made it long ago, or
// is this run, which has started a newer one there.
bool SumWriter::FoldDoneJournals(const std::string& folder, os::Error* error) {
  const os::CopyOwner self = os::ThisCopyOwner();
  for (const std::string& name : JournalNames(folder)) {
    os::CopyOwner owner;
    os::ReadSumJournalName(name.c_str(), &owner);
    const bool ours = owner.host == self.host && owner.process == self.process;
    const auto current = journals_.find(folder);
    if (current != journals_.end() && current->second.name == name) continue;
    if (!ours && !os::SumJournalDone(owner)) continue;
    ManifestText done;
    if (!ReadManifestFile(InFolder(folder, name), &done, error)) return false;
    std::vector<SumLine> missing;
    const auto held = journals_.find(folder);
    for (const SumLine& line : done.sums) {
      if (held == journals_.end() || !held->second.names.count(line.name)) missing.push_back(line);
    }
    // Its lines are on disk in this run's journal before it goes.
    if (!Record(folder, missing, error)) return false;
    if (!os::RemoveFile(InFolder(folder, name).c_str(), error)) return false;
  }
  return true;
}

bool SumWriter::Show(const std::string& folder, os::Error* error) {
  if (!FoldDoneJournals(folder, error)) return false;
  // A pass that writes is followed by one that reads it back: another run
  // may have replaced the manifest meanwhile with a union it read earlier,
  // and what that lacks is written in again. So the last run to look
  // leaves every journal's lines in the manifest. While other runs keep
  // adding lines the passes may not catch up; the manifest is then this
  // run's to leave once it holds this run's lines, as those others write
  // theirs in themselves.
  constexpr int kPasses = 8;
  ManifestText all, manifest;
  for (int pass = 0; pass <= kPasses; ++pass) {
    if (!ReadAll(folder, &all, &manifest, error)) return false;
    if (all.sums.size() == manifest.sums.size() && !manifest.tornTail) return true;
    if (pass == kPasses) break;
    if (!os::ReplaceDurably(folder.c_str(), kManifestName, FormatManifest(all), error)) return false;
  }
  const auto journal = journals_.find(folder);
  if (journal == journals_.end() || HoldsAll(manifest, journal->second.names)) return true;
  if (error) {
    *error = os::Error(os::ErrorKind::kOther, "cannot bring the sums of " + folder + " up to date",
                       "other runs kept changing them");
  }
  return false;
}

// One pass of Show's: the manifest replaced by the union when it lacks a
// line.
bool SumWriter::WriteManifest(const std::string& folder, os::SmallFileFlush* together, os::Error* error) {
  ManifestText all, manifest;
  if (!ReadAll(folder, &all, &manifest, error)) return false;
  if (all.sums.size() == manifest.sums.size() && !manifest.tornTail) return true;
  return os::ReplaceDurably(folder.c_str(), kManifestName, FormatManifest(all), error, together);
}

// Journals of finished writers are folded in first, each with flushes of
// its own (rare): what a failed batch flush takes back is then only this
// batch's lines. Each manifest is then read back (Show), as another run
// may have replaced it meanwhile.
std::map<std::string, os::Error> SumWriter::Keep(const std::map<std::string, std::vector<SumLine>>& lines) {
  std::map<std::string, os::Error> failed;
  std::vector<const std::string*> recorded;
  for (const auto& folder : lines) {
    os::Error error;
    if (!FoldDoneJournals(folder.first, &error) || !Record(folder.first, folder.second, &error, &together_)) {
      failed[folder.first] = error;
      continue;
    }
    recorded.push_back(&folder.first);
    (void)WriteManifest(folder.first, &together_, nullptr);
  }
  os::Error error;
  if (!together_.Flush(&error)) {
    for (const std::string* folder : recorded) {
      failed[*folder] = error;
      std::set<std::string>& names = journals_[*folder].names;
      for (const SumLine& line : lines.at(*folder)) names.erase(line.name);
    }
    return failed;
  }
  for (const std::string* folder : recorded) (void)Show(*folder);
  return failed;
}

bool SumWriter::Finish(os::Error* error) { return together_.FlushNames(error); }
