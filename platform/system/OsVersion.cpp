/*
 * Reports the OS version from the kernel release that uname gives, unless a test has injected a
 * report. g_mutex guards the injected report.
 */
#include "platform/system/OsVersion.h"

#include <sys/utsname.h>

#include <cstdio>
#include <mutex>

namespace platform {
namespace {

std::mutex g_mutex;
std::optional<OsVersionReport> g_injected;

}  // namespace

OsVersionReport ParseKernelRelease(const char* release) {
  OsVersionReport r;  // platform id 0: no Windows platform
  int major = 0, minor = 0;
  // "6.8.0-generic" gives major 6 and minor 8. Unparsable text leaves both 0.
  if (release && std::sscanf(release, "%d.%d", &major, &minor) >= 1) {
    r.major = major;
    r.minor = minor;
  }
  return r;
}

OsVersionReport GetOsVersionReport() {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // An injected report replaces the real one.
    if (g_injected) return *g_injected;
  }
  struct utsname u {};
  return ParseKernelRelease(uname(&u) == 0 ? u.release : nullptr);
}

void SetOsVersionReportForTesting(std::optional<OsVersionReport> report) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_injected = report;
}

}  // namespace platform
