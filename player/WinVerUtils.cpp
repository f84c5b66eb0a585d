/*
 * Maps a platform id and a major.minor version onto a Windows name, and reads that version from
 * the platform's report for the running system.
 */
#include "player/WinVerUtils.h"

#include "platform/system/OsVersion.h"

#include <QLocale>

QString WindowsVersionName(int platformId, int major, int minor) {
  // "major.minor" read back as a decimal number: 4.10 and 4.1 are the same, 4.90 is 4.9.
  const double v = QLocale::c().toDouble(QString::number(major) + "." + QString::number(minor));
  auto is = [v](double x) { return v == x; };
  QString word;
  switch (platformId) {
    case 0: word = "32"; break;
    case 1:
      // Major 4 with minor 10 reads as 4.1 and names "98"; any other 9x version is "9x".
      word = is(4) ? "95" : is(4.1) ? "98" : is(4.9) ? "Me" : "9x";
      break;
    case 2:
      // An NT version not listed leaves word empty, giving "Windows " with a trailing space.
      if (is(3.51)) word = "NT 3.51";
      else if (is(4)) word = "NT 4.0";
      else if (is(5)) word = "2000";
      else if (is(5.1)) word = "XP";
      else if (is(5.2)) word = "2003";
      else if (is(6)) word = "Vista";
      else if (is(6.1)) word = "7";
      break;
    default: word = "??"; break;
  }
  return "Windows " + word;
}

QString GetWindowsVersionName() {
  const platform::OsVersionReport r = platform::GetOsVersionReport();
  return WindowsVersionName(r.platformId, r.major, r.minor);
}
