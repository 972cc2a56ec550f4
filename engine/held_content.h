// What a drop has read of the archive to find a file's bytes by their
// sum: each day folder's sums (sum_store.h) and names, read the first time
// they are asked for, and the sums of the sources being filed, each read
// once from the source itself. A sum found here tells what was written
// under a name when it was filed; a name found with none is compared
// byte for byte by whoever asks.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "os.h"

class ContentIndex {
 public:
  // The sums kept in folder, by name: read once a drop (none when they
  // can't be read), with those this drop kept there since.
  const std::map<std::string, std::string>& SumsIn(const std::string& folder);
  // The sum kept for the bare name in folder, or nullptr.
  const std::string* SumOf(const std::string& folder, const std::string& name);
  // True once folder's sums were read.
  bool HasRead(const std::string& folder) const { return folders_.count(folder) != 0; }
  // A sum this drop kept (a copy's, or a held file's), where the folder's
  // were read already.
  void Note(const std::string& folder, const std::string& name, const std::string& hex);
  // True when reading folder's files back asks a server or a daemon (a
  // share, FUSE): there a kept sum spares the round trips. Asked once.
  bool ReadBackIsCostly(const std::string& folder);
  // The names folder held when first asked for, sorted.
  const std::vector<std::string>& NamesIn(const std::string& folder);
  // The sum of the source at path, open in source, read through it once:
  // false when it can't be read to its end.
  bool SumOfSource(const char* path, os::SourceFile& source, std::string* hex);

 private:
  struct Folder {
    std::map<std::string, std::string> sums;  // name -> hex
    bool listed = false;
    std::vector<std::string> names;
    int readBackCostly = -1;  // not asked yet
  };
  struct SourceSum {
    std::string path;
    uint64_t size = 0;
    std::string hex;
  };
  Folder& Read(const std::string& folder);

  std::map<std::string, Folder> folders_;
  // The last few sources summed: a shot's files, asked for again while
  // its number is chosen and its files filed.
  std::vector<SourceSum> sources_;
};
