#include "app/App.h"

void App::MP_PrefRead() {}
bool App::MP_PrefWrite() { return true; }
bool App::_ExtraAbout_Action() { return true; }
bool App::_ExtraSite_Action() { return true; }
bool App::_Preference_Action() { return true; }
