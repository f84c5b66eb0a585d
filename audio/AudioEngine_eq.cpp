// Equaliser bands, channel level, tags of a file and the fixed dialog filter.
#include "audio/AudioEngine.h"
#include "platform/bass/bass.h"
#include "platform/tags/tags.h"

// Adds ten parametric-equaliser effects to Channel at priority 1, each centred on EQBands[i] with
// bandwidth 5 and 0 dB gain, and keeps their handles in EqParam so UpdateEq can change only the
// gains later; it needs a created Channel and runs before SetEqualizer.
void TAudioEngine::CreateEqualizer() {
  for (int i = 0; i < 10; ++i) {
    EqParam[i] = BASS_ChannelSetFX(Channel, BASS_FX_DX8_PARAMEQ, 1);
    const BASS_DX8_PARAMEQ band{float(EQBands[i]), 5.0f, 0.0f};
    BASS_FXSetParameters(EqParam[i], &band);
  }
}

void TAudioEngine::UpdateEq(const TEqPreset& aEqPreset) {
  CurPreset = aEqPreset;
  for (int i = 0; i < 10; ++i) {
    BASS_DX8_PARAMEQ band{};
    // A band whose effect cannot be read, as before any channel has its effects, is skipped;
    // CurPreset still keeps the gains for the next SetEqualizer.
    if (!BASS_FXGetParameters(EqParam[i], &band)) continue;
    band.fGain = float(aEqPreset[i]);
    BASS_FXSetParameters(EqParam[i], &band);
  }
}

void TAudioEngine::SetEqualizer() { UpdateEq(CurPreset); }

// Sets every band to 0 dB and makes CurPreset all zeros too.
void TAudioEngine::ResetEqualizer() { UpdateEq(TEqPreset{}); }

void TAudioEngine::GetVULevel(int32_t& R, int32_t& L) {
  const DWORD level = BASS_ChannelGetLevel(Channel);
  // The low 16 bits are the left level and the high 16 bits the right: 0x00400020 gives L = 32 and
  // R = 64.
  L = int32_t(level & 0xFFFF);
  R = int32_t(level >> 16);
}

TTags TAudioEngine::GetSongLength(const QString& FileName) {
  TTags tags;
  const HSTREAM handle =
      BASS_StreamCreateFile(0, FileName.utf16(), 0, 0, BASS_UNICODE | BASS_STREAM_HEADERLENGTH);
  if (handle != 0) {
    // All 64 bits of the length, so files longer than 2^32 bytes keep theirs; a length the
    // library does not know counts as 0, not as 2^64 - 1 bytes.
    const QWORD bytes = BASS_ChannelGetLength(handle, BASS_POS_BYTE);
    // Seconds over 86400 give the fraction of a day: 180 s becomes about 0.00208.
    float x = bytes == QWORD(-1) ? 0 : float(BASS_ChannelBytes2Seconds(handle, bytes) / 86400);
    if (x < 0) x = 0;
    tags.Longtime = x;
    tags.Title = QString::fromUtf8(TAGS_Read(handle, "%TITL"));
    tags.Artist = QString::fromUtf8(TAGS_Read(handle, "%ARTI"));
    tags.Album = QString::fromUtf8(TAGS_Read(handle, "%ALBM"));
  }
  BASS_StreamFree(handle);
  return tags;
}

// Lists only the fixed formats; extensions that plug-ins added to FExts do not appear here.
QString TAudioEngine::GetDialogFilter() {
  return QStringLiteral(
      "mp1/mp2/mp3/wav/ogg/mod/s3m/it/umx/mo3/mtm/xm|*.mp1;*.mp2;*.mp3;*.wav;*.ogg;*.mod;*.s3m;"
      "*.it;*.umx;*.mo3;*.mtm;*.xm|Streams (mp1/mp2/mp3/wav/ogg)|*.mp1;*.mp2;*.mp3;*.wav;*.ogg|"
      "Trackers (mod/s3m/it/umx/mo3/mtm/xm)|*.mod;*.s3m;*.it;*.umx;*.mo3;*.mtm;*.xm");
}
