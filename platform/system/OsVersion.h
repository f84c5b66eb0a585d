// What the operating system reports of itself, in the form of a Windows version report.
// On Linux no Windows version matches. Tests may inject a report.
#pragma once
#include <optional>

namespace platform {

struct OsVersionReport {
  int platformId = 0;  // 2 would be Windows NT; Linux reports 0
  int major = 0;
  int minor = 0;
};

// The injected report, else platform id 0 with the kernel's major and minor numbers.
OsVersionReport GetOsVersionReport();
// "6.1.0-18-amd64" gives major 6, minor 1 (platform id 0).
OsVersionReport ParseKernelRelease(const char* release);
void SetOsVersionReportForTesting(std::optional<OsVersionReport> report);

}  // namespace platform
