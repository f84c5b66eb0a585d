// Plug-ins of the audio library: loading b_*.so files (the program folder first), their
// formats, unloading.
#include "platform/bass/Library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>

namespace zbass {

namespace {
// Folder of the running program, ending in '/'.
std::string ProgramFolder() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "./";
  std::string p(buf, size_t(n));
  return p.substr(0, p.rfind('/') + 1);
}
}  // namespace

PluginLib::~PluginLib() {
  if (dl) dlclose(dl);
}

DWORD Library::loadPlugin(const std::string& file, int* err) {
  std::vector<std::string> tries;
  if (file.find('/') == std::string::npos) tries.push_back(ProgramFolder() + file);
  tries.push_back(file);
  void* dl = nullptr;
  for (const auto& t : tries)
    if ((dl = dlopen(t.c_str(), RTLD_NOW | RTLD_LOCAL))) break;
  if (!dl) {
    *err = BASS_ERROR_FILEOPEN;
    return 0;
  }
  std::lock_guard<std::mutex> lk(lock_);
  for (auto& p : plugins_)
    if (p->dl == dl) {
      dlclose(dl);
      *err = BASS_ERROR_ALREADY;
      return 0;
    }
  auto proc = reinterpret_cast<BASSPLUGIN_ENTRYPROC>(dlsym(dl, BASSPLUGIN_ENTRY_NAME));
  const BASSPLUGIN_ENTRY* e = proc ? proc() : nullptr;
  if (!e || e->abi != BASSPLUGIN_ABI || !e->open) {
    dlclose(dl);
    *err = BASS_ERROR_FILEFORM;
    return 0;
  }
  auto p = std::make_shared<PluginLib>();
  p->handle = newHandle();
  p->dl = dl;
  p->entry = e;
  plugins_.push_back(p);
  return p->handle;
}

bool Library::freePlugin(DWORD handle) {
  std::lock_guard<std::mutex> lk(lock_);
  // Streams of a plug-in hold it: the library is closed when the last of them is freed.
  if (handle == 0) {
    plugins_.clear();
    return true;
  }
  auto it = std::find_if(plugins_.begin(), plugins_.end(),
                         [&](const auto& p) { return p->handle == handle; });
  if (it == plugins_.end()) return false;
  plugins_.erase(it);
  return true;
}

const BASS_PLUGININFO* Library::pluginInfo(DWORD handle) {
  std::lock_guard<std::mutex> lk(lock_);
  for (auto& p : plugins_)
    if (p->handle == handle) return &p->entry->info;
  return nullptr;
}

std::vector<std::shared_ptr<PluginLib>> Library::plugins() {
  std::lock_guard<std::mutex> lk(lock_);
  return plugins_;
}

}  // namespace zbass
