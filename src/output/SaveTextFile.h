#pragma once

#include <string_view>

namespace velkor {

// Replaces the file's content with the text as UTF-16 little-endian after a
// byte-order mark, every line ended by CR LF. CR LF, a lone CR and a lone LF
// each end a line; the text ends at its first NUL. The path is relative to the
// current folder unless absolute. A symbolic link, a FIFO or anything else but a
// regular file under that name is not written.
// Throws FileFailure naming the full path and the system's reason; a file that
// cannot be created is left as it was, a failed write leaves what was written.
void SaveTextFile(std::u16string_view text, std::u16string_view path);

}  // namespace velkor
