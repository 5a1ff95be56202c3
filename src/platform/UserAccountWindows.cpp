#include <windows.h>
// GetNamedSecurityInfoW, ConvertSidToStringSidW
#include <aclapi.h>
#include <sddl.h>

#include <vector>

#include "platform/UserAccount.h"

namespace velkor {

namespace {

// The TOKEN_USER of this process, read once.
const std::vector<unsigned char>& TokenUser() {
  static const std::vector<unsigned char> user = [] {
    std::vector<unsigned char> buffer;
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
      return buffer;
    DWORD size = 0;
    GetTokenInformation(token, ::TokenUser, nullptr, 0, &size);
    buffer.resize(size);
    if (size == 0 || !GetTokenInformation(token, ::TokenUser, buffer.data(), size, &size))
      buffer.clear();
    CloseHandle(token);
    return buffer;
  }();
  return user;
}

PSID CurrentUser() {
  const std::vector<unsigned char>& user = TokenUser();
  return user.empty() ? nullptr : reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid;
}

// Windows makes the Administrators group the owner of what an elevated
// administrator creates.
bool OwnsAsAdministrator(PSID owner) {
  if (!IsWellKnownSid(owner, WinBuiltinAdministratorsSid))
    return false;
  BOOL member = FALSE;
  return CheckTokenMembership(nullptr, owner, &member) && member;
}

}  // namespace

bool IsCurrentUser(PSID account) {
  const PSID user = CurrentUser();
  return user != nullptr && account != nullptr && EqualSid(account, user);
}

std::wstring CurrentUserSidText() {
  wchar_t* text = nullptr;
  if (CurrentUser() == nullptr || !ConvertSidToStringSidW(CurrentUser(), &text))
    return L"OW";  // SDDL's "owner rights": whoever creates the file
  std::wstring sid(text);
  LocalFree(text);
  return sid;
}

bool FileOwnedByCurrentUser(const std::filesystem::path& path) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                            nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
    return false;
  const bool own = IsCurrentUser(owner) || OwnsAsAdministrator(owner);
  LocalFree(descriptor);
  return own;
}

}  // namespace velkor
