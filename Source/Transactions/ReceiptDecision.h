// Which screens and receipt copies follow an online exchange. One table for
// the purchase and the flows that follow its steps.
#pragma once

struct ReceiptCase {
  int result;         // online result of the exchange
  bool approvedCode;  // response code "00"
  bool approvedType;  // the answer is a 0210 or 0220, or the record a refund
  bool mismatch;      // the answer did not belong to the request
  bool underLimit;    // amount under the print limit
  bool firstPrint;    // TERMINAL.FIRSTPRINT begins with '1': print before the result
  bool printer;       // the model has a printer
  bool secondPrint;   // the merchant copy is on (never under the print limit)
  bool secondFast;    // the merchant copy follows after 3 s without a question
};

enum MerchantCopy { kNoMerchantCopy = 0, kAskMerchantCopy = 1, kFastMerchantCopy = 2 };

struct ReceiptPlan {
  bool printAtOnce;      // customer copy right after the exchange
  bool resultScreen;     // the response screen
  bool lastTicket;       // kept as the last ticket
  bool successScreen;    // success screen and a 10-s wait for the yellow key
  bool yellowKeyPrints;  // that key prints the customer copy
  bool customerCopy;     // customer copy after the result screen
  int merchantCopy;      // MerchantCopy
  bool approved;         // bookkeeping of an approved transaction: invoice counter, advice
};

ReceiptPlan PlanReceipts(const ReceiptCase &c);
// The case of g_TranObj after an exchange with this result.
ReceiptCase CurrentReceiptCase(int result);
// Result screen and receipts as planned; title heads the merchant-copy question.
void RunReceiptPlan(const ReceiptPlan &plan, int result, const char *title);
