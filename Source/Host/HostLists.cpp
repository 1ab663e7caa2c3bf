#include "HostLists.h"

#include "TranObj.h"

VelmorCampaign _VelmorCampaign[VELMOR_CAMPAIGN_ROWS];

const VelmorCampaign *ChosenCampaign(void) {
  const int i = g_TranObj.nCampaignIdx;
  if (i < 0 || i >= VELMOR_CAMPAIGN_ROWS) return nullptr;
  return &_VelmorCampaign[i];
}
