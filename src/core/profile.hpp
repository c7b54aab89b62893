// The user's profile: $XDG_CONFIG_HOME/kavrowrite/kavrowrite.ini (~/.config when unset), section
// [KavroWrite], lines Key=Value. Keys match without regard to case; writes keep every other line.
#pragma once

#include <string>

std::string profile_path();  // "" when neither XDG_CONFIG_HOME nor HOME is set
// The value of key, or fallback when the file, the section or the key is missing.
std::string profile_get(const char* key, const std::string& fallback = "");
// Replaces or appends key in the section and rewrites the file through a temporary file and
// rename, so a failed write leaves the old profile whole. FALSE when it could not be written.
int profile_put(const char* key, const std::string& value);
