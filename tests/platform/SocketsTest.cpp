#include <gtest/gtest.h>

#include <string>

#include "platform/Sockets.h"

namespace velkor {
namespace {

TEST(IsIpAddressText, TakesOnlyTheStandardFormsOfItsFamily) {
  for (const char* text : {"127.0.0.1", "0.0.0.0", "255.255.255.255", "192.168.1.10"})
    EXPECT_TRUE(IsIpAddressText(IpFamily::V4, text)) << text;
  for (const char* text : {"", "127.1", "256.0.0.1", "1.2.3.4.", " 1.2.3.4", "1.2.3.4 ", "::1",
                           "example.com", "0x7f.0.0.1"})
    EXPECT_FALSE(IsIpAddressText(IpFamily::V4, text)) << text;
  for (const char* text : {"::1", "::", "fe80::1", "2001:db8::8:800:200c:417a", "::ffff:1.2.3.4"})
    EXPECT_TRUE(IsIpAddressText(IpFamily::V6, text)) << text;
  for (const char* text : {"", "[::1]", "1.2.3.4", "2001:db8:::1", "fe80::1%eth0", "12345::1"})
    EXPECT_FALSE(IsIpAddressText(IpFamily::V6, text)) << text;
}

TEST(FirstIpv4AddressOf, GivesAnAddressWrittenAsOneWithoutAskingAnyServer) {
  EXPECT_EQ(FirstIpv4AddressOf("127.0.0.1"), "127.0.0.1");
  EXPECT_EQ(FirstIpv4AddressOf("10.20.30.40"), "10.20.30.40");
}

}  // namespace
}  // namespace velkor
