#include "online/common.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace {

// Hardware addresses of the non-loopback interfaces as the kernel lists them in sysfs.
std::set<QString> SysfsAddresses() {
  std::set<QString> out;
  // Every entry under /sys/class/net is read, and its address file is normalized to the form
  // GetMacAddress returns, so the two can be compared as plain text.
  for (const auto& e : std::filesystem::directory_iterator("/sys/class/net")) {
    std::string text;
    std::ifstream(e.path() / "address") >> text;
    out.insert(QString::fromStdString(text).remove(':').toUpper());
  }
  return out;
}

}  // namespace

TEST(MachineIdentity, MacAddressesAreTwelveUpperHexDigitsOfRealInterfaces) {
  const std::set<QString> known = SysfsAddresses();
  std::set<QString> seen;
  // At most 64 positions are tried; the list must run without gaps from 0, since the first empty
  // result ends it.
  for (int i = 0; i < 64; ++i) {
    const QString mac = GetMacAddress(i);
    if (mac.isEmpty()) break;
    EXPECT_EQ(mac.size(), 12) << mac.toStdString();
    for (QChar c : mac) EXPECT_TRUE(c.isDigit() || (c >= 'A' && c <= 'F')) << mac.toStdString();
    EXPECT_NE(mac, "000000000000");
    EXPECT_TRUE(known.count(mac)) << mac.toStdString();
    EXPECT_TRUE(seen.insert(mac).second) << "listed twice: " << mac.toStdString();
  }
  EXPECT_EQ(GetMacAddress(0), GetMacAddress(0));
}

TEST(MachineIdentity, PositionsOutsideTheListGiveEmptyText) {
  EXPECT_EQ(GetMacAddress(-1), QString());
  EXPECT_EQ(GetMacAddress(1000000), QString());
}

TEST(MachineIdentity, LocalIpIsAnAddressOfThisMachineAndNotLoopback) {
  const QString ip = GetLocalIP();
  if (ip.isEmpty()) GTEST_SKIP() << "no IPv4 interface besides loopback";
  in_addr addr{};
  ASSERT_EQ(inet_pton(AF_INET, ip.toLatin1().constData(), &addr), 1) << ip.toStdString();
  // Shifting by 24 leaves the first octet; 127 there would mean a loopback address.
  EXPECT_NE(ntohl(addr.s_addr) >> 24, 127u);
  // Only an address of this machine can be bound.
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr = addr;
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0) << ip.toStdString();
  close(fd);
}

TEST(MachineIdentity, SafeFromManyThreadsAtOnce) {
  // Reference values come from the main thread; each worker thread compares 50 rounds of both
  // calls against them.
  const QString mac = GetMacAddress(0), ip = GetLocalIP();
  std::vector<std::thread> threads;
  std::atomic<int> mismatches{0};
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 50; ++i)
        if (GetMacAddress(0) != mac || GetLocalIP() != ip) ++mismatches;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(mismatches.load(), 0);
}
