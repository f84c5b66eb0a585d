// The player's named shared block and single-instance guard, and the hand-over of a second
// start's command line to the running player. Used by the program's main and the main window.
#pragma once
#include <QString>
#include <QStringList>
#include <cstddef>

inline constexpr char kSharedBlockName[] = "Zolta-58B49464-B170-4583-BE6C-77A579B2CAD8";
inline constexpr char kInstanceMutexName[] = "Zolta-8AEEC543-1CDC-42BB-95E0-3D5F3A22043C";
inline constexpr std::size_t kSharedBlockSize = 0x20000;
// Title of the window a second start offers its command line to, and the message number.
inline constexpr char kHandOverTitle[] = "quavel-5";
inline constexpr unsigned kHandOverMessage = 0x0B12;

// Creates or opens the block and zeroes it; ends the process (code 0) when it cannot be mapped.
void OpenSharedBlock();
void CloseSharedBlock();
// The mapped block, or nullptr before OpenSharedBlock.
unsigned char* SharedBlockData();

// True for the first instance. A later start hands its arguments (args[1..]) to the window
// titled kHandOverTitle when one is there.
bool CheckSingleInstance(const QStringList& args);
void ReleaseInstanceMutex();

// The arguments 1..n, each after one blank, trimmed of blanks and control characters.
QString JoinCommandLine(const QStringList& args);
// The hand-over message as sent: number, wParam and lParam as three 32-bit little-endian words.
QByteArray HandOverMessage();
// Parses a received message; true when it is the hand-over message.
bool IsHandOverMessage(const std::string& message);
// The text a second start left in the block: UTF-16 from byte 2 up to the first zero unit,
// never past the block's end.
QString ReadHandOverText(const unsigned char* block, std::size_t size);
