// Each run of the online tests gets a registry of its own, so the user-id cases do not meet
// other programs' registry files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  std::string base = std::filesystem::temp_directory_path().string() + "/zolta-online-XXXXXX";
  if (!mkdtemp(base.data())) return 2;
  setenv("XDG_CONFIG_HOME", base.c_str(), 1);
  testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(base, ignored);
  return rc;
}
