// Where an installed program finds its data: P/bin/vtrn reads P/share/vtrn (the ROM sets in roms/).
#pragma once

#include <filesystem>

// The data folder of an installation whose program folder is exe_dir (P/share/vtrn for P/bin);
// empty when there is no such folder.
std::filesystem::path installed_data_folder(const std::filesystem::path& exe_dir);
