#include "mainwindow/Window1.h"

// Relay between two running copies.

void Window1::CheckBox12_ValueChanged() {}
void Window1::TCPSocket2_Connected() {}
void Window1::TCPSocket2_DataReceived() {}
void Window1::TCPSocket2_Error(int) {}
void Window1::ServerTimer1_Run() {}
void Window1::TCPSocket1_Connected() {}
void Window1::TCPSocket1_DataReceived() {}
void Window1::TCPSocket1_Error(int) {}

void Window1::MP_TonMain(const QString &) {}
void Window1::MP_TonTCP2(const QString &) {}
void Window1::MP_TonTCP1(const QString &) {}
void Window1::MP_TonDLText(const QString &) {}
bool Window1::MP_TonSendPageFetch(const QString &, const QString &) { return false; }
bool Window1::MP_TonSendTextFetch(const QString &, const QString &, const QString &) { return false; }
