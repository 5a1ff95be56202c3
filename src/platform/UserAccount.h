#pragma once

// Windows only: the account this process runs as, for the Windows sides of
// the private files and the page dump.
#include <windows.h>

#include <filesystem>
#include <string>

namespace velkor {

// Whether the account is the one of this process's token.
bool IsCurrentUser(PSID account);

// The account of this process's token in SDDL's text ("S-1-5-21-…").
std::wstring CurrentUserSidText();

// Whether the file's owner is this process's account (or, for an elevated
// user, the Administrators group, which Windows makes the owner there).
bool FileOwnedByCurrentUser(const std::filesystem::path& path);

}  // namespace velkor
