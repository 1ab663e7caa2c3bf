// Amount and sale data of the sale types 1 to 3 from SALE_ALGORITHM.DATA1: the
// instalment plan, the medicine or industry schedule, the price list and the discount.
#pragma once

// 1 an option was chosen, 0 not (also for a count outside 1..12).
int SelectInstallmentCount(void);
// 1 done or not needed, 0 cancelled.
int GetInstallmentID(void);
// 1 accepted; 0 an amount, date or sum error; -1 too many; else the dialog's result.
int MakeAsanKharidDaroo(void);
// 1 an amount was set, 0 the menu was left or the list is unusable.
int SelectSaleItem(void);
// 1 the discount was applied, 0 the card is not in the list.
int GetAmountFromList(void);
