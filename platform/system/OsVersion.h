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

OsVersionReport GetOsVersionReport();
void SetOsVersionReportForTesting(std::optional<OsVersionReport> report);

}  // namespace platform
