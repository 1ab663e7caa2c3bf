// The steps of the campaign menu (VelmorCampaignMenu, TransEntries.h).
#pragma once

// The card's campaigns from the host: the campaign number chosen (1-based; 1
// when fewer than two came), 0 when the inquiry failed or the list was left.
int DoCampaignInquiry(void);
// The discounted purchase of campaign n: the online result, or the result of
// the step that stopped it (25, 22, an amount or PIN result).
int DoCampaignSale(int n);
// The balance of campaign n: the online result, or the PIN step's result or
// the print question's answer that stopped it.
int DoCampaignBalance(int n);
// Purchase (1) or balance (2) of the campaign menu, 0 when left.
int SelectVelmorType(void);
