#pragma once
// Folders the program works with. Every folder is returned with a trailing separator, so that a
// file name can be appended directly.
#include <string>

namespace qv {

// Folder of the running executable (the program folder: system data files, example database).
std::string ProgramFolder();

// The example reference database that ships beside the program ("ExampleDb" in the program
// folder).
std::string ExampleDatabaseFolder();

// The temporary folder: std::filesystem::temp_directory_path(), which honours TMPDIR.
std::string TempFolder();

// Folder of the user's settings: $QUORVANTA_CONFIG_DIR when set, else
// $XDG_CONFIG_HOME/Kelvorn/Quorvanta/, else ~/.config/Kelvorn/Quorvanta/. The folder is not
// created here; whoever writes into it creates it.
std::string UserConfigFolder();

// The text with a "/" appended unless it already ends with one (an empty text stays empty).
std::string WithTrailingSeparator(std::string folder);

}  // namespace qv
