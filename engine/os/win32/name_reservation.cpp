// Name reservations on the Win32 side. This side never makes
// one (its rename refuses to replace on every file system), and leaves
// those another machine's runs left on a share, and their claims, to be
// removed there: they are passed over here.
#include "copy_owner.h"

namespace os {

bool TakeLeftover(const char*, const char*) { return false; }

bool RemoveReservation(const char*, const std::string&, uint64_t) { return false; }

}  // namespace os
