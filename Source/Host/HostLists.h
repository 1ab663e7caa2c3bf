// Lists that host answers carry and that requests, screens and receipts read.
#pragma once

// A discount campaign of the Velmor card network.
struct VelmorCampaign {
  char szName[128];    // display form, UTF-8
  char szId[5];        // sent by the campaign requests
  char cUnit;          // amount unit digit, "0" the rial
  char szPercent[3];   // discount percentage
  char szMax[7];       // largest discount
  char szMin[7];       // smallest discount
  char szValue7[4];
  char cValue8;
  char cValue9;
  char szValue10[3];
};
static_assert(sizeof(VelmorCampaign) == 160, "campaign record layout");

constexpr int VELMOR_CAMPAIGN_ROWS = 6;
extern VelmorCampaign _VelmorCampaign[VELMOR_CAMPAIGN_ROWS];

// The chosen campaign of the record, or null when none (or out of range) is chosen.
const VelmorCampaign *ChosenCampaign(void);
