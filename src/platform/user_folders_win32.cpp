// Windows has no per-user folders for this program: every file stays beside it.
#include "platform/user_folders.h"

std::optional<PerUserFolders> per_user_folders(const UserFileEnvironment&) { return std::nullopt; }
