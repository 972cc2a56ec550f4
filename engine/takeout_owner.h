// Which media file of a folder a Google Takeout JSON file describes.
#pragma once

#include <string>
#include <vector>

// The index in mediaNames (a folder's media file names) of the file that
// jsonName describes, or -1 when it describes none of them. Here only the
// plain form is known, NAME.json beside NAME, in any letter case.
int FindTakeoutOwner(const char* jsonName, const std::vector<std::string>& mediaNames);
