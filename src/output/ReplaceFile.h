#pragma once

#include <filesystem>
#include <functional>

namespace velkor {

// Fills a new file and puts it in place of `path` whole, so that a failure or a
// kill half-way leaves any earlier file under that name as it was.
//
// `write` fills the new file, given its open descriptor and its path: a
// dot-name in the target's folder ending in the writing process's number and a
// random suffix, created with the mode an ordinary create gives (0666 less the
// umask). Once `write` returns, the file is flushed to disk and renamed over
// `path` (a symbolic link there is replaced, not followed), and the folder is
// flushed. Whatever `write` throws passes through; the new file is removed
// then, as after any failed step but the last: a finished file that cannot be
// renamed is kept, without the leading dot where it can be, and the failure
// names it. Such dot-names for `path` that this user's processes left when
// they ended half-way are removed first.
//
// Throws FileFailure "Cannot write file" naming `path` and the system's reason
// when a step of its own fails.
void ReplaceFile(
    const std::filesystem::path& path,
    const std::function<void(int file, const std::filesystem::path& temporary)>& write);

}  // namespace velkor
