#include "player/ShareMemory.h"

#include "platform/system/NamedObjects.h"
#include "platform/system/TextUtil.h"

#include <QByteArray>
#include <QtEndian>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
std::unique_ptr<platform::SharedBlock> gBlock;
std::unique_ptr<platform::NamedMutex> gMutex;
}  // namespace

void OpenSharedBlock() {
  gBlock = std::make_unique<platform::SharedBlock>(kSharedBlockName, kSharedBlockSize);
  if (!gBlock->Data()) {
    gBlock.reset();
    std::_Exit(0);
  }
  std::memset(gBlock->Data(), 0, kSharedBlockSize);
}

void CloseSharedBlock() { gBlock.reset(); }

unsigned char* SharedBlockData() {
  return gBlock ? static_cast<unsigned char*>(gBlock->Data()) : nullptr;
}

QString JoinCommandLine(const QStringList& args) {
  QString text;
  for (int i = 1; i < args.size(); ++i) text += QLatin1Char(' ') + args[i];
  return platform::Trim(text);
}

QByteArray HandOverMessage() {
  QByteArray m(12, 0);
  qToLittleEndian<quint32>(kHandOverMessage, m.data());
  qToLittleEndian<quint32>(1, m.data() + 4);
  qToLittleEndian<quint32>(1, m.data() + 8);
  return m;
}

bool IsHandOverMessage(const std::string& message) {
  return message.size() >= 4 && qFromLittleEndian<quint32>(message.data()) == kHandOverMessage;
}

QString ReadHandOverText(const unsigned char* block, std::size_t size) {
  if (!block || size < 4) return {};
  const std::size_t units = (size - 2) / 2;
  QString text;
  for (std::size_t i = 0; i < units; ++i) {
    const char16_t u = char16_t(block[2 + 2 * i] | (block[3 + 2 * i] << 8));
    if (u == 0) break;
    text += QChar(u);
  }
  return text;
}

bool CheckSingleInstance(const QStringList& args) {
  const bool windowThere = platform::WindowExists(kHandOverTitle);
  gMutex = std::make_unique<platform::NamedMutex>(kInstanceMutexName);
  const bool first = gMutex->Held() && !gMutex->AlreadyExists();
  if (!first && windowThere) {
    unsigned char* block = SharedBlockData();
    const QString text = JoinCommandLine(args).left(65535);
    if (block) std::memcpy(block + 2, text.utf16(), size_t(text.size()) * 2);
    const QByteArray m = HandOverMessage();
    platform::SendWindowMessage(kHandOverTitle, m.toStdString());
  }
  return first;
}

void ReleaseInstanceMutex() { gMutex.reset(); }
