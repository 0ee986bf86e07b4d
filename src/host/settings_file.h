// The settings file that stands in for the registry key: lines "Name=value" with decimal
// 32-bit values, in $XDG_CONFIG_HOME/heshuan/settings.ini (else ~/.config/heshuan/settings.ini).
#pragma once

#include <cstdint>
#include <string>

// The file's path; empty when neither XDG_CONFIG_HOME nor HOME is set.
std::string SettingsFilePath();

// False when the value is missing or is not a decimal 32-bit number.
bool ReadSettingsValue(const std::string& path, const std::string& name, uint32_t* value);

// Replaces or adds the value, keeping every other line; the file is written anew and renamed
// over the old one. Creates the folder. False when the file cannot be written.
bool WriteSettingsValue(const std::string& path, const std::string& name, uint32_t value);
