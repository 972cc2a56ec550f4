// The common file dialogs for the layer's open and save commands.
#pragma once

#include <cstddef>

namespace fw {

// Asks the user for a file to open (bSave false) or to save to (bSave
// true), starting from lpszDefault. False when the user cancels.
bool PromptFileName(char* szPath, size_t nSize, const char* lpszDefault, bool bSave);

}  // namespace fw
