#pragma once
// What a save folder the user picks must look like, judged at once: the
// game's "main" folder of character folders, or those character folders
// themselves (the "main" folder picked), with a save among them that opens as
// one. A whole disk or a shared temporary folder is refused instead of being
// walked on every scan.
#include <string>

bool looksLikeSaveFolder(const std::string& dir);

// The save folder a picked folder stands for: the game's "save" folder when
// "main" (which holds the character folders) or a character's own folder was
// picked, so that a character's save is reached by the same path below the
// root, and gets the same key in the page, whichever of them was picked.
std::string saveFolderOf(const std::string& picked);
