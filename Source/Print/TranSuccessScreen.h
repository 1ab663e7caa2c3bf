// The summary screen of an approved transaction.
#pragma once

// Draws the summary of g_TranObj, starts the success melody and returns at once;
// the caller waits for the key that asks for the receipt.
void ShowTranSuccess(void);
// Unit text of a campaign's unit digit; the success screen also reads '8' and
// '9' as kilograms.
const char *CampaignUnitOf(char digit, bool kilogramsFor89);
