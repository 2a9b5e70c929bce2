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

inline constexpr const char* kNoFolder = "That folder doesn't exist.";
inline constexpr const char* kNoCharacters =
    "That folder holds no Grim Dawn characters (no readable player.gdc inside).";

// A save folder the user picked, or one picked before and stored: the game's
// "save" folder when its parent, its "main" folder or a character's folder
// was picked, put in `dir`. It must look like one, so that a wrong pick (a
// whole disk) is said at once and never walked on every scan. "" for an
// accepted folder (and for none), else kNoFolder or kNoCharacters.
std::string checkSaveFolder(std::string& dir);
