// Stand-in for the updater: writes its arguments, one a line after their count, to
// update-args.txt in its own folder (written aside, then renamed, so readers see it whole).
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return 1;
  std::string dir(buf, size_t(n));
  dir.resize(dir.rfind('/') + 1);
  const std::string part = dir + "update-args.part";
  {
    std::ofstream out(part);
    out << argc - 1 << '\n';
    for (int i = 1; i < argc; ++i) out << argv[i] << '\n';
  }
  return std::rename(part.c_str(), (dir + "update-args.txt").c_str()) == 0 ? 0 : 1;
}
