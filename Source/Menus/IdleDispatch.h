// The idle screen's event dispatcher: one event per idle pass, mapped to the
// flow, menu or screen it starts.
#pragma once

// Code of the last idle event; the key '4' leaves it as it was.
extern int m_LastKeyPressed;

// 0 when the event left a transaction in g_TranObj for the dispatcher, 22 when
// nothing is left to do, or the result of the flow or menu the event ran.
int IdleKeyDispatch(void);

// The QR key: the Velmor QR sale for a card of its range, the QR payments otherwise.
void QrKeySale(void);
// Key "0" of the idle screen: the purchase when the customer menu's first item
// is on (sale algorithm 38 has none); the flow's result, or 22.
int IdleKeyZero(void);
// The alpha key: its 11th press asks the factory password and restores the
// configuration backup.
void FactoryKeyPress(void);
