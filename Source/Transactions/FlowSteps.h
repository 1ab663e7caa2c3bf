// Steps the small flows (balance, charity, ...) share. Each gives -1 to go on,
// else the result that ends the flow.
#pragma once

// The card, unless swiped already or the external PIN pad reads it.
int FlowCardStep(void);
// The purchase's card step: the terminal's reader or the PIN pad by the sale
// type's status; pcposBusyTest refuses a busy PIN pad of a cash register.
int PurchaseCardStep(int pinpad, int saleTypeStatus, bool pcposBusyTest);
// Algorithm 60's special card range: such a card has no request of the
// flow's kind, so it is refused with its box (22) instead of turned into a sale.
int FlowSpecialRangeStep(void);
// The configured confirmation text of key under title; any answer but 1 ends
// the flow with that answer.
int FlowConfirmStep(const char *key, const char *title);
// The purchase's amount on the keypad with the tip flag: 0 to go on, 25 when
// cancelled, else the entry's result after the wrong-amount box.
int PurchaseAmountStep(int tip);
// The result of an amount entry as PurchaseAmountStep gives it.
int AmountEntryResult(int r);
// The PIN on the keypad or the external PIN pad (mode: its request's mode value).
int FlowPinStep(int mode);
// The text of a 12-digit amount field: no leading zeros, grouped by three.
void GroupedAmount(const char *digits12, char *out, int size);
// The connecting box, the predial and the request header of an exchange of
// the value-added services (campaign, QR).
void FlowConnectStep(void);
// After a failed exchange: "شماره خطا" and the response code in an error box,
// nothing when the record holds no code.
void FlowErrorNumberBox(void);
// The merchant of the sale: on a multi-merchant terminal the one chosen
// (bMultiMerchant set), else with headerName the receipt header's name.
int FlowMerchantStep(bool headerName);
// The merchant copy: after 3 s when fast, else when the question under title
// is answered yes; printed by print(result) once the customer copy, perhaps
// still printing in the background, is out. False when it is not printed.
bool FlowMerchantCopyStep(const char *title, const char *line2, int result, void (*print)(int));
// The balance line of an approved inquiry: with a printer the question under
// title whether to print it, without one shown for 10 s under boxTitle. 22
// once printed (or shown), else the answer that declined the receipt.
int FlowBalanceShownStep(const char *title, const char *boxTitle, const char *line);
// An exchange that ended with result 0 or 7 in an approving answer of its own
// ("00" in a 0210 or 0220).
bool FlowApprovedAnswer(int result);
