/*
 * Folds both names before comparing, so IMG.JPG.json finds img.jpg; the first match in mediaNames
 * wins.
 */
#include "takeout_owner.h"

#include "name_fold.h"

int FindTakeoutOwner(const char* jsonName, const std::vector<std::string>& mediaNames) {
  const std::string json = FoldedName(jsonName);
  for (size_t i = 0; i < mediaNames.size(); ++i) {
    if (json == FoldedName(mediaNames[i].c_str()) + ".json") return static_cast<int>(i);
  }
  return -1;
}
