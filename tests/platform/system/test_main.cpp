// The system tests run inside a Qt application, for the event loop they exercise.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstring>

int EndWithWorkersRunning(int argc, char** argv);  // thread_helper_test.cpp

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--end-with-workers") == 0)
    return EndWithWorkersRunning(argc, argv);
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
