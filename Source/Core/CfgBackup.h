// Byte copy of the key store file and its restore, the terminal registration
// file, and the card record for the PC cash register.
#pragma once

#define CFG_STORE_FILE "INTERNALCFG.XML"
#define CFG_BACKUP_FILE "INTERNALCFG_B.XML"
#define REGISTER_FILE "BORLUMIDTID"

// Copies the store to the backup; a store that is missing, holds no text or
// whose own identifiers are not sound leaves the old backup alone. 0, or -1
// when nothing was written.
int BackupConfig(void);
// Puts the backup over the store and restarts the terminal. A backup that is
// missing, empty, not a store or without sound identifiers changes nothing:
// -1, and no restart.
int RestoreConfigBackup(void);
// The idle check of the store: identifiers that are not sound, or too many
// card-reader resets, restore the backup (and restart). When no restore
// helps, the merchant is told, once per run; 1 then (the caller redraws).
int CheckConfigIdentifiers(void);
// "mid|tid|count|status" and 100 zero bytes; 0, or -1 (file unchanged).
int WriteRegisterFile(const char *mid, const char *tid, int merchantCount, int status);
// Stores the MID, TID and merchant count of the registration file; 0, or -1
// when its fields do not fit their keys (nothing stored then).
int ReadRegisterFile(void);
// Sends the 100-byte card record on serial port 6; clears bSendCardToPc.
void SendCardInfoToPC(void);
