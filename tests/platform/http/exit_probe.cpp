// Starts exchanges on detached threads and leaves main() at once, as a closing player does
// with its unjoined workers. The process must still end cleanly.
#include "platform/http/HttpClient.h"

#include <string>
#include <thread>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string url = argv[1];
  for (int i = 0; i < 8; ++i)
    std::thread([url] {
      try {
        platform::THttpClient client;
        client.Get(url);
      } catch (...) {
      }
    }).detach();
  return 0;
}
