// The journals' names are the temporary copies' fields between a prefix
// and a suffix of their own: one way of writing and reading who made them.
#include "sum_journal.h"

#include <cstring>
#include <ctime>

#include "copy_owner.h"

namespace os {
namespace {

constexpr char kJournalPrefix[] = ".zorvane-sums-";
constexpr char kJournalSuffix[] = ".sha256";
// What a temporary name holds around its owner's fields, with counter 0.
constexpr char kTempPrefix[] = ".zorvane-";
constexpr char kTempSuffix[] = "-0.tmp";

}  // namespace

std::string SumJournalName(const CopyOwner& owner) {
  const std::string temp = CopyTempName(owner, 0);
  const size_t prefix = sizeof kTempPrefix - 1, suffix = sizeof kTempSuffix - 1;
  return kJournalPrefix + temp.substr(prefix, temp.size() - prefix - suffix) + kJournalSuffix;
}

bool ReadSumJournalName(const char* name, CopyOwner* owner) {
  const size_t prefix = sizeof kJournalPrefix - 1, suffix = sizeof kJournalSuffix - 1;
  const size_t length = std::strlen(name);
  if (length <= prefix + suffix || std::strncmp(name, kJournalPrefix, prefix) != 0 ||
      std::strcmp(name + length - suffix, kJournalSuffix) != 0) {
    return false;
  }
  const std::string fields(name + prefix, length - prefix - suffix);
  return ReadCopyTempName((kTempPrefix + fields + kTempSuffix).c_str(), owner);
}

std::string SumTempName(unsigned long counter) {
  const std::string temp = CopyTempName(ThisCopyOwner(), counter);
  return kJournalPrefix + temp.substr(sizeof kTempPrefix - 1);
}

bool ReadSumTempName(const char* name, CopyOwner* owner) {
  const size_t prefix = sizeof kJournalPrefix - 1;
  if (std::strncmp(name, kJournalPrefix, prefix) != 0) return false;
  return ReadCopyTempName((kTempPrefix + std::string(name + prefix)).c_str(), owner);
}

bool SumJournalDone(const CopyOwner& owner) {
  return CopyOwnerIsGone(owner, static_cast<uint64_t>(std::time(nullptr)));
}

}  // namespace os
