#pragma once

#include <filesystem>
#include <functional>

#include "platform/Files.h"

namespace velkor {

// Fills a new file and puts it in place of `path` whole, so that a failure or a
// kill half-way leaves any earlier file under that name as it was.
//
// `fill` writes the new file, given it open and its path: a dot-name in the
// target's folder ending in a random suffix, made by CreateNewFile. Once `fill`
// returns, the file is flushed to disk and moved over `path` (MoveOver: a
// symbolic link there is replaced, not followed), and the folder is flushed.
// Whatever `fill` throws passes through; the new file is removed then, as
// after any failed step.
//
// Throws FileFailure "Cannot write file" naming `path` and the system's reason
// when a step of its own fails.
void ReplaceFile(
    const std::filesystem::path& path,
    const std::function<void(FileHandle file, const std::filesystem::path& temporary)>& fill);

}  // namespace velkor
