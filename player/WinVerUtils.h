// The Windows version name of the platform's version report; "Windows 7" switches the
// taskbar features on, and no Linux report gives it.
#pragma once
#include <QString>

QString GetWindowsVersionName();
// The rule itself, for a given report.
QString WindowsVersionName(int platformId, int major, int minor);
