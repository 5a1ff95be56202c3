/*
 * Creates files that only the current user may use, and says why an existing path is unfit for use
 * or cannot be replaced. The checks read the attributes first, then the ownership, then the access
 * list, and stop at the first problem, returned as a phrase for a message. No value means that no
 * problem was found, which includes a path whose attributes cannot be read. Questions about
 * replacing a file or writing to a folder are put to the system itself, by opening the path for
 * just those rights and closing it again.
 */
#include <windows.h>
// ConvertStringSecurityDescriptorToSecurityDescriptorW, GetNamedSecurityInfoW
#include <aclapi.h>
#include <sddl.h>

#include <memory>

#include "platform/PrivateFile.h"
#include "platform/UserAccount.h"

namespace velkor {

namespace {

// Lets a unique_ptr release the descriptors that the security functions allocate and leave to the
// caller, on every way out.
struct LocalFreer {
  void operator()(void* memory) const { LocalFree(memory); }
};

// What an access mask lets its holder change of a file.
constexpr DWORD kWriteRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA |
                               FILE_WRITE_ATTRIBUTES | GENERIC_WRITE | GENERIC_ALL | WRITE_DAC |
                               WRITE_OWNER | DELETE;

// Write access held by these accounts does not count as another account's: the file's owner, the
// current user, the system and the administrators.
bool IsTrustedAccount(PSID sid, PSID owner) {
  return EqualSid(sid, owner) || IsCurrentUser(sid) || IsWellKnownSid(sid, WinLocalSystemSid) ||
         IsWellKnownSid(sid, WinBuiltinAdministratorsSid);
}

// Whether an allowed entry of the list gives write access to another account.
bool OthersMayWrite(PACL list, PSID owner) {
  if (list == nullptr)
    return true;  // no list: everybody may do everything
  for (DWORD i = 0; i < list->AceCount; ++i) {
    void* entry = nullptr;
    if (!GetAce(list, i, &entry))
      continue;
    const auto* header = static_cast<const ACE_HEADER*>(entry);
    // An inherit-only entry is passed on to children and does not apply to the object that carries
    // it.
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE) != 0)
      continue;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    // One shared bit is enough: an entry with DELETE alone counts, one with FILE_GENERIC_READ does
    // not. The SID is stored inside the entry, beginning at SidStart, so that field's address
    // serves as the SID.
    if ((allowed->Mask & kWriteRights) != 0 &&
        !IsTrustedAccount(reinterpret_cast<PSID>(&allowed->SidStart), owner))
      return true;
  }
  return false;
}

// Opens without following a reparse point, for the rights asked only.
HANDLE OpenFor(const std::filesystem::path& path, DWORD rights) {
  // Sharing all three kinds of access avoids a clash with handles that others hold. Backup
  // semantics are needed for a folder to open at all.
  return CreateFileW(path.c_str(), rights, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING,
                     FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Any failure to open counts as no, not only a denied right.
bool MayOpenFor(const std::filesystem::path& path, DWORD rights) {
  const HANDLE file = OpenFor(path, rights);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  CloseHandle(file);
  return true;
}

}  // namespace

std::error_code CreatePrivateFile(const std::filesystem::path& path) {
  // A protected list with one entry: the user, and nobody else, may do anything.
  const std::wstring descriptorText = L"D:P(A;;FA;;;" + CurrentUserSidText() + L")";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(descriptorText.c_str(), SDDL_REVISION_1,
                                                            &descriptor, nullptr))
    return {static_cast<int>(GetLastError()), std::system_category()};
  // `security` points into the descriptor, so it must stay allocated until CreateFileW has
  // returned.
  const std::unique_ptr<void, LocalFreer> freed(descriptor);
  SECURITY_ATTRIBUTES security{sizeof security, descriptor, FALSE};
  // CREATE_NEW fails if the name is taken, so success means that the file was made here with this
  // list.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &security,
                                  CREATE_NEW, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return {static_cast<int>(GetLastError()), std::system_category()};
  CloseHandle(file);
  return {};
}

std::optional<std::string> ForeignFileProblem(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return std::nullopt;
  // Tested before the directory bit, because a link to a folder carries both.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return "a symbolic link";
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
    return "not a regular file";
  if (!FileOwnedByCurrentUser(path))
    return "owned by another user";
  PSID owner = nullptr;
  PACL list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT,
                            OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                            &list, nullptr, &descriptor) != ERROR_SUCCESS)
    return "owned by another user";
  // `owner` and `list` point into this block, so it is freed only after OthersMayWrite has used
  // them.
  const std::unique_ptr<void, LocalFreer> freed(descriptor);
  if (OthersMayWrite(list, owner))
    return "writable by other users";
  return std::nullopt;
}

std::optional<std::string> ReplacementProblem(const std::filesystem::path& path) {
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
    return std::nullopt;
  // A bare name such as "a.txt" has an empty parent, which stands for the current folder.
  std::filesystem::path folder = path.parent_path();
  if (folder.empty())
    folder = ".";
  // A file is replaced by deleting it: its own DELETE right or its folder's
  // FILE_DELETE_CHILD allows that.
  if (MayOpenFor(path, DELETE) || MayOpenFor(folder, FILE_DELETE_CHILD))
    return std::nullopt;
  return "another user's in a folder where only a file's owner may replace it";
}

// Unlike ForeignFileProblem, this answers false for a missing path and does not look at the access
// list.
bool OwnFile(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes &
       (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
    return false;
  return FileOwnedByCurrentUser(path);
}

bool FolderWritable(const std::filesystem::path& folder) {
  // Both rights are asked for in one open, so a folder that grants just one of them is not
  // writable here.
  return MayOpenFor(folder.empty() ? std::filesystem::path(".") : folder,
                    FILE_ADD_FILE | FILE_DELETE_CHILD);
}

}  // namespace velkor
