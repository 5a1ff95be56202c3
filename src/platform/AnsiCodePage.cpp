#include "platform/AnsiCodePage.h"

#include <unicode/ucnv.h>

#include <mutex>

#include "platform/Failure.h"
#include "platform/IcuConverter.h"
#include "platform/Utf.h"

namespace velkor {

namespace {

constexpr UChar kDefaultCharacter[] = u"?";

// U_FAILURE is false for ICU's warnings, so these pass as success.
void ThrowOnFailure(UErrorCode error, const std::string& name) {
  if (U_FAILURE(error))
    throw Failure(u"Code page " + FromUtf8(name) + u": " + FromUtf8(u_errorName(error)));
}

// The whole output of `step`, an ICU conversion call from the current read
// position (see ConvertGrowing), starting from room for initialSize units.
template <typename Out, typename Step>
void ConvertAll(Out& out, size_t initialSize, Step step) {
  // The extra 16 units leave room to write even when the input is empty; the surplus is cut off
  // once the written length is known.
  out.resize(initialSize + 16);
  size_t written = 0;
  if (const UErrorCode error = ConvertGrowing(out, written, step); U_FAILURE(error))
    throw Failure(u"Code page conversion: " + FromUtf8(u_errorName(error)));
  out.resize(written);
}

}  // namespace

// One ICU converter per code page; ICU converters keep state between calls,
// so each use holds the lock.
class AnsiCodePage::IcuCodePage : public AnsiCodePage::Converter {
 public:
  explicit IcuCodePage(const std::string& name) {
    UErrorCode error = U_ZERO_ERROR;
    converter_ = OpenIcuConverter(name.c_str(), error);
    ThrowOnFailure(error, name);
    ucnv_setSubstString(converter_.get(), kDefaultCharacter, 1, &error);
    ThrowOnFailure(error, name);
  }

  std::string Encode(std::u16string_view text) override {
    std::lock_guard lock(mutex_);
    ucnv_resetFromUnicode(converter_.get());
    const auto* source = reinterpret_cast<const UChar*>(text.data());
    const auto* sourceEnd = source + text.size();
    std::string out;
    ConvertAll(out, text.size() * static_cast<size_t>(ucnv_getMaxCharSize(converter_.get())),
               [&](char* target, char* targetEnd, UErrorCode& error) {
                 ucnv_fromUnicode(converter_.get(), &target, targetEnd, &source, sourceEnd, nullptr,
                                  true, &error);
                 return target;
               });
    return out;
  }

  std::u16string Decode(std::string_view bytes) override {
    std::lock_guard lock(mutex_);
    ucnv_resetToUnicode(converter_.get());
    const char* source = bytes.data();
    const char* sourceEnd = source + bytes.size();
    std::u16string out;
    ConvertAll(out, bytes.size(), [&](char16_t* target, char16_t* targetEnd, UErrorCode& error) {
      auto* unit = reinterpret_cast<UChar*>(target);
      ucnv_toUnicode(converter_.get(), &unit, reinterpret_cast<UChar*>(targetEnd), &source,
                     sourceEnd, nullptr, true, &error);
      return reinterpret_cast<char16_t*>(unit);
    });
    return out;
  }

 private:
  std::mutex mutex_;
  IcuConverter converter_;
};

AnsiCodePage::AnsiCodePage(const std::string& name)
    : name_(name), converter_(std::make_shared<IcuCodePage>(name)) {}

std::string AnsiCodePage::Encode(std::u16string_view text) const {
  return converter_->Encode(text);
}

std::u16string AnsiCodePage::Decode(std::string_view bytes) const {
  return converter_->Decode(bytes);
}

}  // namespace velkor
