// Kept apart from the header: only the engine's special-sale step needs the
// core's card copies.
#include <string.h>

#include "HostDeps.h"
#include "IsoCodec.h"
#include "ReqHeader.h"

void CopyTempCardToTran(void) {
  if (IsSaleType7()) return;
  char track[sizeof m_szTempTrack2 + 1], pan[sizeof m_szTempPan + 1];
  memset(track, 0, sizeof track);
  memset(pan, 0, sizeof pan);
  memcpy(track, m_szTempTrack2, strnlen(m_szTempTrack2, sizeof m_szTempTrack2));
  memcpy(pan, m_szTempPan, strnlen(m_szTempPan, sizeof m_szTempPan));
  IsoSetText(g_TranObj.IsoImage, 35, track);
  IsoSetText(g_TranObj.IsoImage, 2, pan);
}
