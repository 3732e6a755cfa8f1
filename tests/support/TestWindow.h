#pragma once

#include "Waits.h"

#include "app/prefa.h"
#include "mainwindow/URLConnection.h"
#include "mainwindow/Window1.h"

// A main window built without its open handler (no settings restored, no
// login probe, no version check), for tests of the window's own parts. Its
// fetches' time-outs lie far beyond the waits for what must come, so that no
// pass races them on a loaded machine; a test about a time-out shortens the
// one it tests.
class TestWindow : public Window1
{
public:
    TestWindow()
    {
        if (!Pref)
            Pref = new prefa;
        PageClientTimeOut = 4.0 * MustComeMs;
        URLConnection::defaultTimeoutSeconds() = 4 * MustComeSeconds;
    }
};
