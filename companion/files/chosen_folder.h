#pragma once
// The folders the user pastes into the app panel, checked before they are
// kept: "" stands for none (back to the automatic choice).
#include <string>

#include "util/result.h"

// The game's install that `given` names (the install when a folder or program
// inside it was pasted), or why it can't be one.
Result<std::string> chosenGameFolder(const std::string& given);

// The game's "save" folder that `given` names (its parent, its "main" folder
// or a character's folder stand for it), or why it can't be one.
Result<std::string> chosenSaveFolder(const std::string& given);
