#pragma once

#include "app/prefa.h"
#include "mainwindow/Window1.h"

// A main window built without its open handler (no settings restored, no
// login probe, no version check), for tests of the window's own parts.
class TestWindow : public Window1
{
public:
    TestWindow()
    {
        if (!Pref)
            Pref = new prefa;
    }
};
