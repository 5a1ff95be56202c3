#include <cerrno>
#include <system_error>

#include "platform/AnsiCodePage.h"
#include "platform/SystemError.h"

namespace velkor {

std::u16string SystemErrorText(int error) {
  // The system words its reasons in the locale's character set.
  return AnsiCodePage::System().Decode(std::system_category().message(error));
}

int ErrorNumberOf(KnownError error) {
  switch (error) {
    case KnownError::IsAFolder:
      return EISDIR;
    case KnownError::TooLarge:
      return EFBIG;
  }
  return EINVAL;
}

}  // namespace velkor
