// Machine identity: network interface hardware address and local IPv4 address.
#include "online/common.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>

namespace {

// getifaddrs list released exactly once.
struct IfAddrs {
  ifaddrs* list = nullptr;
  IfAddrs() {
    // On failure the list stays null, so both loops below see no entries and return the empty
    // text.
    if (getifaddrs(&list) != 0) list = nullptr;
  }
  ~IfAddrs() {
    if (list) freeifaddrs(list);
  }
  IfAddrs(const IfAddrs&) = delete;
  IfAddrs& operator=(const IfAddrs&) = delete;
};

bool IsLoopback(const ifaddrs* a) { return (a->ifa_flags & IFF_LOOPBACK) != 0; }

}  // namespace

QString GetMacAddress(int index) {
  if (index < 0) return {};
  IfAddrs addrs;
  int position = 0;
  for (const ifaddrs* a = addrs.list; a; a = a->ifa_next) {
    // Only link-layer entries carry a hardware address. An interface also appears once for each of
    // its other address families, and those entries are skipped here.
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_PACKET || IsLoopback(a)) continue;
    const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
    if (ll->sll_halen != 6) continue;
    unsigned any = 0;
    for (int i = 0; i < 6; ++i) any |= ll->sll_addr[i];
    if (any == 0) continue;  // no hardware address
    // position counts only the interfaces that passed the filters, so index 0 is the first
    // non-loopback interface with a nonzero 6-byte address.
    if (position++ != index) continue;
    QString mac;
    // Bytes 0x0a 0x1b 0x2c 0x3d 0x4e 0x5f give "0A1B2C3D4E5F".
    for (int i = 0; i < 6; ++i) mac += QString::asprintf("%02X", unsigned(ll->sll_addr[i]));
    return mac;
  }
  return {};
}

QString GetLocalIP() {
  IfAddrs addrs;
  QString ip;
  for (const ifaddrs* a = addrs.list; a; a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || IsLoopback(a)) continue;
    // Unlike GetMacAddress, this skips interfaces that are down.
    if (!(a->ifa_flags & IFF_UP)) continue;
    const in_addr addr = reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr;
    // Also skips a 127.x.x.x address on an interface not flagged as loopback.
    if ((ntohl(addr.s_addr) >> 24) == 127) continue;
    char text[INET_ADDRSTRLEN] = {};
    // Each match overwrites ip, so the last qualifying address in list order is returned.
    if (inet_ntop(AF_INET, &addr, text, sizeof text)) ip = QString::fromLatin1(text);
  }
  return ip;
}
