#include "player/ShareMemory.h"

#include "platform/system/NamedObjects.h"
#include "platform/system/TextUtil.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QtEndian>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
std::unique_ptr<platform::SharedBlock> gBlock;
std::unique_ptr<platform::NamedMutex> gMutex;

constexpr int kWindowWaitMs = 30000;
// A sender may wait for all the ones before it, each of which may wait for the window.
constexpr int kSendLockWaitMs = 60000;
// Text units the block holds after its first two bytes, less the terminating zero unit.
constexpr std::size_t kMaxTextUnits = (kSharedBlockSize - 2) / 2 - 1;

// Writes text and its zero unit into the block and offers it to the window, while this
// start holds the hand-over lock. The window may still be on its way.
void HandOver(const QString& text) {
  platform::NamedMutex sending(kHandOverLockName, kSendLockWaitMs);
  if (!sending.Held() || !gBlock) return;
  QDeadlineTimer deadline(kWindowWaitMs);
  while (!platform::WindowExists(kHandOverTitle, 200)) {
    if (deadline.hasExpired() || !platform::NamedMutexHeld(kInstanceMutexName)) return;
    QThread::msleep(20);
  }
  const QString sent = text.left(int(kMaxTextUnits));
  QByteArray bytes(reinterpret_cast<const char*>(sent.utf16()), int(sent.size() * 2));
  bytes.append(2, '\0');
  if (!gBlock->Write(2, bytes.constData(), std::size_t(bytes.size()))) return;
  const QByteArray m = HandOverMessage();
  platform::SendWindowMessage(kHandOverTitle, m.toStdString(), nullptr,
                              int(std::max<qint64>(deadline.remainingTime(), 5000)));
}
}  // namespace

void OpenSharedBlock() {
  gBlock = std::make_unique<platform::SharedBlock>(kSharedBlockName, kSharedBlockSize);
  if (!gBlock->Data()) {
    gBlock.reset();
    std::_Exit(0);
  }
}

void CloseSharedBlock() { gBlock.reset(); }

unsigned char* SharedBlockData() {
  return gBlock ? static_cast<unsigned char*>(gBlock->Data()) : nullptr;
}

QString ReadSharedHandOverText() {
  if (!gBlock) return {};
  QByteArray bytes(int(kSharedBlockSize), '\0');
  const std::size_t n = gBlock->Read(0, bytes.data(), kSharedBlockSize);
  return ReadHandOverText(reinterpret_cast<const unsigned char*>(bytes.constData()), n);
}

QString JoinCommandLine(const QStringList& args) {
  QString text;
  for (int i = 1; i < args.size(); ++i) text += QLatin1Char(' ') + args[i];
  return platform::Trim(text);
}

QString CommandLineFile(const QStringList& args) {
  const QString text = JoinCommandLine(args);
  static const QRegularExpression url(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
  if (text.isEmpty() || text.startsWith(QLatin1Char('/')) || url.match(text).hasMatch())
    return text;
  return QFileInfo(text).absoluteFilePath();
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
  gMutex = std::make_unique<platform::NamedMutex>(kInstanceMutexName);
  const bool first = gMutex->Held() && !gMutex->AlreadyExists();
  if (first) {
    // No sender can be at work: each checks that this lock is held before it writes.
    if (gBlock) std::memset(gBlock->Data(), 0, kSharedBlockSize);
  } else if (gMutex->AlreadyExists()) {
    HandOver(CommandLineFile(args));
  }
  return first;
}

void ReleaseInstanceMutex() { gMutex.reset(); }
