#include <gtest/gtest.h>
#include <windows.h>

#include <QImage>
#include <string>
#include <vector>

namespace velkor::test {
namespace {

struct Program {
  const wchar_t* path;
  std::wstring description;
};

const Program kPrograms[] = {
    {L"" VELKOR_PROJECT1, L"Velkor"},
    {L"" VELKOR_HARVEST, L"Velkor harvest on the command line"},
};

std::wstring VersionText(const std::vector<char>& block, const std::wstring& name) {
  void* value = nullptr;
  UINT length = 0;
  const std::wstring query = L"\\StringFileInfo\\040904B0\\" + name;
  if (!VerQueryValueW(block.data(), query.c_str(), &value, &length) || length == 0)
    return L"(none)";
  return std::wstring(static_cast<const wchar_t*>(value), length - 1);
}

// What Explorer shows of a program: its version texts.
TEST(ProgramResources, EachProgramNamesProductVersionAndItself) {
  const std::wstring version = L"" VELKOR_VERSION;
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(testing::Message() << QString::fromWCharArray(program.path).toStdString());
    DWORD ignored = 0;
    std::vector<char> block(GetFileVersionInfoSizeW(program.path, &ignored));
    ASSERT_FALSE(block.empty());
    ASSERT_TRUE(
        GetFileVersionInfoW(program.path, 0, static_cast<DWORD>(block.size()), block.data()));
    EXPECT_EQ(VersionText(block, L"ProductName"), L"Velkor");
    EXPECT_EQ(VersionText(block, L"ProductVersion"), version);
    EXPECT_EQ(VersionText(block, L"FileVersion"), version);
    EXPECT_EQ(VersionText(block, L"FileDescription"), program.description);
  }
}

// The icon in each size is the Debian package's picture of that size.
TEST(ProgramResources, EachProgramCarriesTheIconInFourSizes) {
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(testing::Message() << QString::fromWCharArray(program.path).toStdString());
    const HMODULE module = LoadLibraryExW(
        program.path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);
    for (int size : {16, 32, 48, 256}) {
      SCOPED_TRACE(size);
      const auto icon =
          static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, 0));
      ASSERT_NE(icon, nullptr);
      const QImage shown =
          QImage::fromHICON(icon).convertToFormat(QImage::Format_ARGB32_Premultiplied);
      DestroyIcon(icon);
      const QImage picture = QImage(QStringLiteral(VELKOR_ICONS "/Project1-%1.png").arg(size))
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
      ASSERT_EQ(picture.size(), QSize(size, size));
      EXPECT_EQ(shown, picture);
    }
    FreeLibrary(module);
  }
}

}  // namespace
}  // namespace velkor::test
