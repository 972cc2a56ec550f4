// The files and folders that devices and systems write for themselves on a
// card or a copied folder: indexes, caches, folder settings, trash, print
// orders, camera catalogues. One table, for the wipe check and for the
// walker's dot-names: what it names holds no photo of the user's.
#pragma once

// Why the entry at path is a device's or system's own ("Windows thumbnail
// cache", ...), by its own name or a folder it lies in; nullptr for every
// other. folder: the entry is a folder. Names match in any letter case.
const char* SystemFileReason(const char* path, bool folder);

// True when path names an AVCHD index file (BDMV's INDEX.BDM, MOVIEOBJ.BDM,
// PLAYLIST's .MPL, CLIPINF's .CPI, and their backups): a camcorder's own,
// but only worth nothing once the clips it indexes are held.
bool IsAvchdIndex(const char* path);
