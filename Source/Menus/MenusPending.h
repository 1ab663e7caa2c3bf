// Entries of other subsystems that the menus call and that are not built yet.
// Each has a weak stand-in in MenusPending.cpp; whoever lands the real one
// deletes its stand-in there.
#pragma once

// The warehouse sale.
int AnbarSaleTrans(int predial);
