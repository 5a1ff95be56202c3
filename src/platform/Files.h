#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace velkor {

// An open file as the system knows it: a descriptor on POSIX, a HANDLE on
// Windows. Every function here that can fail returns 0 or the system's error
// number (errno, or GetLastError's code), which SystemErrorText words.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

// Writes every byte, going on after interruptions and short writes.
int WriteAll(FileHandle file, std::string_view bytes);

// Flushes what was written to the disk itself.
int SyncFile(FileHandle file);

// Closes the file; an error that only the close reports (a full network file
// system) is returned.
int CloseFile(FileHandle file);

// A file made by CreateNewFile.
struct NewFile {
  FileHandle File = kNoFile;
  int Error = 0;
  bool NameTaken = false;  // something exists under that name: try another
};

// Creates a file for writing that did not exist before, so that nothing else
// can be written through its name, with the rights an ordinary new file gets
// (0666 less the umask); never inherited by a started program.
NewFile CreateNewFile(const std::filesystem::path& path);

// Puts the closed file `from` in the place of `to` in one step: whatever was
// under that name before, a link too, is replaced, not followed; a reader
// sees the old file or the new one, never a mix. On Windows a target that
// another program holds open for a moment is waited for briefly.
int MoveOver(const std::filesystem::path& from, const std::filesystem::path& to);

// Removes a file; what the removal says is of no use to the caller.
void RemoveFile(const std::filesystem::path& path);

// Makes the renames and creations in the folder that holds `path` (the
// current folder for a bare name) last through a power cut. Where the file
// system cannot do so or need not (Windows, whose MoveOver writes through), 0.
int SyncFolderOf(const std::filesystem::path& path);

// The page dump's file, opened for writing and emptied.
struct DumpFile {
  FileHandle File = kNoFile;
  int Error = 0;
  bool NotARegularFile = false;  // opened, but a FIFO, a device or a folder
};

// Opens `path` for writing, created if missing, and empties it, only if it is
// a plain file on disk: never through a symbolic link (or, on Windows, any
// reparse point), and never a FIFO, a device or a folder, which the open does
// not wait for. A refused file is closed again, left as it was.
DumpFile OpenDumpFile(const std::filesystem::path& path);

// 0 when this user may write to the file or folder at `path`, as the system's
// permissions say today; else the system's reason.
int WriteAccessError(const std::filesystem::path& path);

}  // namespace velkor
