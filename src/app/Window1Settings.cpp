#include "mainwindow/Window1.h"

void Window1::TabPanel1_Change() {}
bool Window1::TabPanel1_MouseDown(int, int) { return false; }
void Window1::CheckBox1_Action() {}
void Window1::RadioButton5_Action() {}
void Window1::RadioButton4_Action() {}
void Window1::PopupMenu4_Open() {}
void Window1::PopupMenu4_Change() {}
void Window1::RadioButton3_Action() {}
void Window1::RadioButton2_Action() {}
void Window1::RadioButton1_Action() {}
void Window1::PushButton8_Action() {}
void Window1::CheckBox7_Action() {}
void Window1::PushButton16_Action() {}
void Window1::PushButton15_Action() {}
void Window1::MP_PrefWrite() {}
void Window1::Event_Open() {}
void Window1::Event_Close() {}
