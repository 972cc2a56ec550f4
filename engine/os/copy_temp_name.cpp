// The copies' temporary names, the same on both sides, and who made them.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "copy_owner.h"
#include "os.h"
#include "test_settings.h"

namespace os {
namespace {

constexpr char kTempPrefix[] = ".zorvane-";
constexpr char kTempSuffix[] = ".tmp";
// A host's name is cut to this, so that a temporary name stays short.
constexpr size_t kMaxHostLength = 24;

bool IsHostChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_'; }

// The host as a temporary name holds it: '-' parts the name's fields, so
// it and anything else a file name might not take becomes '_'.
std::string HostField(const std::string& host) {
  std::string field;
  for (char c : host) {
    if (field.size() == kMaxHostLength) break;
    field += IsHostChar(c) ? c : '_';
  }
  return field.empty() ? "host" : field;
}

// Reads the decimal number that text begins with, up to its end or a '-'.
const char* ReadNumber(const char* text, uint64_t* value) {
  if (!std::isdigit(static_cast<unsigned char>(*text))) return nullptr;
  uint64_t n = 0;
  for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
    if (n > (UINT64_MAX - 9) / 10) return nullptr;
    n = n * 10 + static_cast<uint64_t>(*text - '0');
  }
  *value = n;
  return text;
}

}  // namespace

std::string CopyTempName(const CopyOwner& owner, unsigned long counter) {
  char fields[64];
  std::snprintf(fields, sizeof fields, "-%lu-%llu-%lu", owner.process, static_cast<unsigned long long>(owner.made),
                counter);
  return kTempPrefix + HostField(owner.host) + fields + kTempSuffix;
}

bool ReadCopyTempName(const char* name, CopyOwner* owner) {
  if (!IsCopyTempName(name)) return false;
  const char* at = name + sizeof kTempPrefix - 1;
  const char* hostEnd = at;
  while (IsHostChar(*hostEnd)) ++hostEnd;
  if (hostEnd == at || *hostEnd != '-') return false;
  uint64_t process, made, counter;
  const char* p = ReadNumber(hostEnd + 1, &process);
  if (!p || *p != '-' || process > 0xFFFFFFFFu) return false;
  p = ReadNumber(p + 1, &made);
  if (!p || *p != '-') return false;
  p = ReadNumber(p + 1, &counter);
  // A claim carries its target after a '+'.
  if (p && *p == '+') p = std::strrchr(p, '.');
  if (!p || std::strcmp(p, kTempSuffix) != 0) return false;
  owner->host.assign(at, hostEnd);
  owner->process = static_cast<unsigned long>(process);
  owner->made = made;
  return true;
}

std::string CopyClaimName(const std::string& tempName, const std::string& target) {
  const size_t suffix = sizeof kTempSuffix - 1;
  return tempName.substr(0, tempName.size() - suffix) + '+' + target + kTempSuffix;
}

bool ReadClaimTarget(const std::string& name, std::string* target) {
  CopyOwner owner;
  const size_t plus = name.find('+');
  const size_t suffix = sizeof kTempSuffix - 1;
  if (plus == std::string::npos || !ReadCopyTempName(name.c_str(), &owner)) return false;
  *target = name.substr(plus + 1, name.size() - suffix - plus - 1);
  return !target->empty();
}

std::string CopyTempPattern() { return std::string(kTempPrefix) + '*' + kTempSuffix; }

bool IsCopyTempName(const char* name) {
  const size_t prefix = sizeof kTempPrefix - 1;
  const size_t suffix = sizeof kTempSuffix - 1;
  const size_t length = std::strlen(name);
  return length > prefix + suffix && std::strncmp(name, kTempPrefix, prefix) == 0 &&
         std::strcmp(name + length - suffix, kTempSuffix) == 0;
}

CopyOwner ThisCopyOwner() {
  CopyOwner owner;
  static const std::string system = HostField(SystemHostName());
  owner.host = TestHostName().empty() ? system : HostField(TestHostName());
  owner.process = ThisProcessId();
  owner.made = ClockNow();
  return owner;
}

uint64_t ClockNow() { return static_cast<uint64_t>(static_cast<long long>(std::time(nullptr)) + TestClockAhead()); }

bool MadeLongAgo(uint64_t made, uint64_t now) { return now > made && now - made > kStaleCopyAgeSeconds; }

bool CopyOwnerIsGone(const CopyOwner& owner, uint64_t now) {
  if (MadeLongAgo(owner.made, now)) return true;
  return owner.host == ThisCopyOwner().host && owner.process != ThisProcessId() && ProcessIsGone(owner.process);
}

}  // namespace os
