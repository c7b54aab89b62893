// The profile: settings in "$XDG_CONFIG_HOME/kavrowrite/kavrowrite.ini" (default
// "~/.config/kavrowrite/kavrowrite.ini"), section [KavroWrite], lines Key=Value. Keys match
// without regard to case; a missing file or key gives the default. A write keeps every other
// line and replaces the file atomically.
#pragma once

#include <string>

std::string profile_path();
std::string profile_string(const char* key, const char* fallback);
int profile_int(const char* key, int fallback);
// TRUE when written.
int profile_write(const char* key, const char* value);
