// sign KEY CERT FILE: signs FILE in place with the PEM key and certificate, replacing a
// signature it already carries. Release builds of the programs are signed with it.
#include <cstdio>
#include <exception>

#include "platform/codesign/CodeSign.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s KEY CERT FILE\n", argc > 0 ? argv[0] : "sign");
    return 2;
  }
  try {
    platform::SignFile(argv[1], argv[2], argv[3]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sign: %s\n", e.what());
    return 1;
  }
  return 0;
}
