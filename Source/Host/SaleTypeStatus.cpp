/*
 * Answers yes-or-no questions by comparing the stored sale type and algorithm number with fixed
 * values, in part only while the transaction record is marked for it.
 */
#include "SaleTypeStatus.h"

#include "CfgAccess.h"
#include "TranObj.h"
#include "ZAVPOS.h"

namespace {

int Status(void) { return CfgNumber("SALE_TYPE.STATUS", 6); }
int Algorithm(void) { return CfgNumber("SALE_ALGORITHM.NO", 3); }
int InForce(int status) { return TranRec().bSaleType && Status() == status ? 1 : 0; }

}  // namespace

int IsSaleTypeStatus1(void) { return Status() == 1 ? 1 : 0; }
int IsSaleType2(void) { return InForce(2); }
int IsSaleType3(void) { return InForce(3); }
int IsSaleType4(void) { return InForce(4); }
int IsSaleType5(void) { return InForce(5); }
int IsSaleType6(void) { return InForce(6); }
int IsSaleType7(void) { return InForce(7); }
int IsSaleType8Alg40(void) { return InForce(8) && Algorithm() == 40 ? 1 : 0; }
// Does not ask for the record's bSaleType, so it can answer 1 where the other two type 8
// predicates answer 0.
int IsSaleType8Alg6(void) { return Status() == 8 && Algorithm() == 6 ? 1 : 0; }

// Predial stays off until another write, such as a parameter message's sixth feature digit, sets
// it again.
int IsSaleType8Alg5(void) {
  if (!InForce(8) || Algorithm() != 5) return 0;
  PutCfgData("TRANSACTION.PREDIAL", "N", 1);
  return 1;
}

int IsSaleAlg38Flag(void) { return Algorithm() == 38 ? g_TranObj.bSpecialPC670000 : 0; }
