// Sale data of single merchants: the foundation's fixed-amount menus (sale type 6)
// and the club's member registration and menus (sale type 8).
#pragma once

// 1 an amount was set, 0 a menu was left or the free amount not accepted.
int SelectDonationAmount(void);
// 1 the club data and amount were set, 0 otherwise.
int GetClubMemberData(void);
int ClubMenu(void);
