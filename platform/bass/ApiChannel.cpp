// C interface: channel transport, positions, attributes, syncs, effects and data.
#include "platform/bass/Library.h"
#include "platform/bass/bass.h"

#include <cmath>
#include <cstdint>

using zbass::Library;
using zbass::SetError;

namespace {

// Stores code for BASS_ErrorGetCode and turns it into the BOOL result.
BOOL result(int code) {
  SetError(code);
  return code == BASS_OK;
}

// The returned shared_ptr keeps the stream alive for the rest of the call. Only a miss sets the
// error, so each caller sets success itself.
std::shared_ptr<zbass::Stream> channel(DWORD handle) {
  auto s = Library::get().find(handle);
  if (!s) SetError(BASS_ERROR_HANDLE);
  return s;
}

}  // namespace

extern "C" {

DWORD BASS_ChannelIsActive(DWORD handle) {
  auto s = channel(handle);
  // An unknown handle reports stopped, with BASS_ERROR_HANDLE as the error.
  if (!s) return BASS_ACTIVE_STOPPED;
  SetError(BASS_OK);
  return s->active();
}

BOOL BASS_ChannelPlay(DWORD handle, BOOL restart) {
  auto s = channel(handle);
  if (!s) return 0;
  // Decode-only streams may play while output is stopped; the others need it running.
  if (!s->decodeOnly() && !Library::get().outputRunning()) return result(BASS_ERROR_START);
  // The prebuffer setting is read again at each play, so a BASS_SetConfig change counts from the
  // next play.
  s->setPrebuffer(int(Library::get().netPrebuf.load()));
  int r = s->play(restart != 0);
  // The stream is attached to the library only after play succeeds.
  if (r == BASS_OK) Library::get().attach(s);
  return result(r);
}

BOOL BASS_ChannelPause(DWORD handle) {
  auto s = channel(handle);
  return s ? result(s->pause()) : 0;
}

BOOL BASS_ChannelStop(DWORD handle) {
  auto s = channel(handle);
  return s ? result(s->stop()) : 0;
}

QWORD BASS_ChannelGetLength(DWORD handle, DWORD mode) {
  auto s = channel(handle);
  if (!s) return QWORD(-1);
  // Only byte positions are offered. Other modes give all ones with BASS_ERROR_NOTAVAIL.
  if (mode != BASS_POS_BYTE) return SetError(BASS_ERROR_NOTAVAIL), QWORD(-1);
  int64_t len = s->lengthBytes();
  SetError(len < 0 ? BASS_ERROR_NOTAVAIL : BASS_OK);
  // An unknown length of -1 converts to all ones, matching the failure value.
  return QWORD(len);
}

QWORD BASS_ChannelGetPosition(DWORD handle, DWORD mode) {
  auto s = channel(handle);
  if (!s) return QWORD(-1);
  if (mode != BASS_POS_BYTE) return SetError(BASS_ERROR_NOTAVAIL), QWORD(-1);
  SetError(BASS_OK);
  return s->positionBytes();
}

BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos, DWORD mode) {
  auto s = channel(handle);
  if (!s) return 0;
  if (mode != BASS_POS_BYTE) return result(BASS_ERROR_NOTAVAIL);
  return result(s->setPosition(pos));
}

double BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos) {
  auto s = channel(handle);
  if (!s) return -1.0;
  // All ones is what a failed length or position gives; nothing that large is a position.
  if (pos > QWORD(INT64_MAX)) return SetError(BASS_ERROR_ILLPARAM), -1.0;
  SetError(BASS_OK);
  // 2 * chans bytes make one frame. Stereo at 44100 Hz with pos 352800 gives 352800 / 4 = 88200
  // frames, which is 2.0 seconds. Integer division drops a partial frame.
  return double(pos / QWORD(2 * s->chans())) / s->rate();
}

QWORD BASS_ChannelSeconds2Bytes(DWORD handle, double pos) {
  auto s = channel(handle);
  if (!s) return QWORD(-1);
  // Negative seconds and NaN are taken as 0.
  if (!(pos >= 0)) pos = 0;
  const double frames = std::floor(pos * s->rate());
  // Refuses infinity and huge values before the conversion to QWORD.
  if (!(frames < 1e18)) return SetError(BASS_ERROR_ILLPARAM), QWORD(-1);
  SetError(BASS_OK);
  // 2.5 seconds of stereo at 44100 Hz gives 110250 frames, so 441000 bytes.
  return QWORD(frames) * QWORD(2 * s->chans());
}

BOOL BASS_ChannelSetAttribute(DWORD handle, DWORD attrib, float value) {
  auto s = channel(handle);
  if (!s) return 0;
  // Volume is the only attribute, in both directions.
  if (attrib != BASS_ATTRIB_VOL) return result(BASS_ERROR_ILLTYPE);
  s->setVolume(value);
  return result(BASS_OK);
}

BOOL BASS_ChannelGetAttribute(DWORD handle, DWORD attrib, float* value) {
  auto s = channel(handle);
  if (!s) return 0;
  if (attrib != BASS_ATTRIB_VOL) return result(BASS_ERROR_ILLTYPE);
  if (!value) return result(BASS_ERROR_ILLPARAM);
  *value = s->volume();
  return result(BASS_OK);
}

HSYNC BASS_ChannelSetSync(DWORD handle, DWORD type, QWORD, SYNCPROC proc, void* user) {
  auto s = channel(handle);
  if (!s) return 0;
  // Only the low 24 bits are compared, so flag bits above them are allowed and kept in the stored
  // type. The position argument is ignored.
  if ((type & 0xFFFFFF) != BASS_SYNC_END) return SetError(BASS_ERROR_ILLTYPE), 0;
  Library& lib = Library::get();
  HSYNC h = lib.newHandle();
  s->addSync({h, type, proc, user});
  // The library records which channel owns the sync; BASS_ChannelRemoveSync clears both records.
  lib.addSyncOwner(h, handle);
  SetError(BASS_OK);
  return h;
}

BOOL BASS_ChannelRemoveSync(DWORD handle, HSYNC sync) {
  auto s = channel(handle);
  if (!s) return 0;
  if (!s->removeSync(sync)) return result(BASS_ERROR_HANDLE);
  Library::get().dropSync(sync);
  return result(BASS_OK);
}

HFX BASS_ChannelSetFX(DWORD handle, DWORD type, int priority) {
  auto s = channel(handle);
  if (!s) return 0;
  // Only the parametric equalizer is accepted.
  if (type != BASS_FX_DX8_PARAMEQ) return SetError(BASS_ERROR_ILLTYPE), 0;
  Library& lib = Library::get();
  HFX h = lib.newHandle();
  s->addFx(h, priority);
  // The owner record lets BASS_FXSetParameters and BASS_FXGetParameters find the stream from the
  // effect handle alone.
  lib.addFxOwner(h, handle);
  SetError(BASS_OK);
  return h;
}

BOOL BASS_ChannelRemoveFX(DWORD handle, HFX fx) {
  auto s = channel(handle);
  if (!s) return 0;
  if (!s->removeFx(fx)) return result(BASS_ERROR_HANDLE);
  Library::get().dropFx(fx);
  return result(BASS_OK);
}

BOOL BASS_FXSetParameters(HFX handle, const void* params) {
  // Looked up by the effect handle, with no channel argument.
  auto s = Library::get().fxOwner(handle);
  if (!s) return result(BASS_ERROR_HANDLE);
  if (!params) return result(BASS_ERROR_ILLPARAM);
  // params is read as BASS_DX8_PARAMEQ, the only type BASS_ChannelSetFX accepts.
  return result(s->setFx(handle, *static_cast<const BASS_DX8_PARAMEQ*>(params)));
}

BOOL BASS_FXGetParameters(HFX handle, void* params) {
  auto s = Library::get().fxOwner(handle);
  if (!s) return result(BASS_ERROR_HANDLE);
  if (!params) return result(BASS_ERROR_ILLPARAM);
  return result(s->getFx(handle, static_cast<BASS_DX8_PARAMEQ*>(params)) ? BASS_OK
                                                                         : BASS_ERROR_HANDLE);
}

DWORD BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length) {
  auto s = channel(handle);
  if (!s) return DWORD(-1);
  int err = BASS_OK;
  // The stream reports its own error through err, and its return value is passed on unchanged.
  DWORD r = s->getData(buffer, length, &err);
  SetError(err);
  return r;
}

DWORD BASS_ChannelGetLevel(DWORD handle) {
  auto s = channel(handle);
  if (!s) return DWORD(-1);
  int err = BASS_OK;
  // The level goes back as the stream computed it, with its error code recorded.
  DWORD r = s->level(&err);
  SetError(err);
  return r;
}

}  // extern "C"
