#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace velkor {

// Files that hold the user's own data, in folders that other users may share
// (/tmp, a shared working folder): made so that nobody else can read or write
// them, and refused when somebody else could have made or changed them.
//
// The Windows side must give the same answers by the file's security: a new
// file is created only where none is (CREATE_NEW, never through a reparse
// point) with an access list for the user alone; an existing one is "owned by
// another user" when its owner is not the user's account (nor the
// Administrators group for an elevated user), and "writable by other users"
// when its access list lets any other account than the owner, SYSTEM and
// Administrators write to it. The user's own folders are private by their
// inherited access lists, so files made there pass. A file cannot be replaced
// there when the user may neither delete it (DELETE) nor delete in its folder
// (FILE_DELETE_CHILD); a folder is writable when the user may add files to it
// and delete them.

// Creates a new, empty file that only its owner may read and write, never over
// an existing file nor through a link.
std::error_code CreatePrivateFile(const std::filesystem::path& path);

// Why the file at path may not be taken for the user's own, in English words
// that follow "is" ("owned by another user", "writable by other users", "a
// symbolic link", "not a regular file"); nothing when it is the user's own or
// when there is none.
std::optional<std::string> ForeignFileProblem(const std::filesystem::path& path);

// Why the file at path, which is there, cannot be replaced by a new file
// renamed over it by this user, in words that follow "is": another user's file
// in a folder where only a file's owner may remove it (sticky, as /tmp).
// Nothing when it can.
std::optional<std::string> ReplacementProblem(const std::filesystem::path& path);

// Whether the file at path is a regular file of this user's.
bool OwnFile(const std::filesystem::path& path);

// Whether this user may make and remove files in the folder.
bool FolderWritable(const std::filesystem::path& folder);

}  // namespace velkor
