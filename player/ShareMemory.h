// The player's named shared block and single-instance guard, and the hand-over of a second
// start's command line to the running player. Used by the program's main and the main window.
#pragma once
#include <QString>
#include <QStringList>
#include <cstddef>

inline constexpr char kSharedBlockName[] = "Zolta-58B49464-B170-4583-BE6C-77A579B2CAD8";
inline constexpr char kInstanceMutexName[] = "Zolta-8AEEC543-1CDC-42BB-95E0-3D5F3A22043C";
// Held by a second start from writing the block to the player's reply, so hand-overs go
// one at a time.
inline constexpr char kHandOverLockName[] = "Zolta-8AEEC543-1CDC-42BB-95E0-3D5F3A22043C-send";
inline constexpr std::size_t kSharedBlockSize = 0x20000;
// Title of the window a second start offers its command line to, and the message number.
inline constexpr char kHandOverTitle[] = "quavel-5";
inline constexpr unsigned kHandOverMessage = 0x0B12;

// Creates or opens the block (its space reserved); ends the process (code 0) when it cannot
// be made. The first instance zeroes it (CheckSingleInstance).
void OpenSharedBlock();
void CloseSharedBlock();
// The mapped block, or nullptr before OpenSharedBlock.
unsigned char* SharedBlockData();
// The text a second start left in the block, read through the file (a block cut short by
// another process gives what is there, never a fault).
QString ReadSharedHandOverText();

// True for the first instance. A later start hands its file (CommandLineFile) to the window
// titled kHandOverTitle: one start at a time, and while the first instance still starts
// up it waits for the window (up to 30 s while that instance holds its lock).
bool CheckSingleInstance(const QStringList& args);
void ReleaseInstanceMutex();

// The arguments 1..n, each after one blank, trimmed of blanks and control characters.
QString JoinCommandLine(const QStringList& args);
// JoinCommandLine made absolute against the working folder; a URL stays as it is.
QString CommandLineFile(const QStringList& args);
// The hand-over message as sent: number, wParam and lParam as three 32-bit little-endian words.
QByteArray HandOverMessage();
// Parses a received message; true when it is the hand-over message.
bool IsHandOverMessage(const std::string& message);
// The text a second start left in the block: UTF-16 from byte 2 up to the first zero unit,
// never past the block's end. The sender writes the zero unit after its text.
QString ReadHandOverText(const unsigned char* block, std::size_t size);
