#pragma once

#include "FakeSite.h"
#include "PrefSandbox.h"
#include "ScriptedDesktop.h"
#include "TestWindow.h"

#include "app/Hosts.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

// A main window logged in to the fake novel site: the site started and used
// for every host, the preference file in a sandbox, the dialogs answered by a
// ScriptedDesktop and an empty download folder of its own.
struct SiteWindow
{
    static inline const QString LoginCookie = QStringLiteral("userl=abc");

    PrefSandbox sandbox;
    FakeSite site;
    ScriptedDesktop desktop;
    QTemporaryDir downloads;
    std::unique_ptr<TestWindow> window;

    bool start()
    {
        if (!sandbox.isValid() || !downloads.isValid() || !site.start())
            return false;
        site.useAsHosts();
        Pref->DLFolder = QDir::toNativeSeparators(downloads.path());
        Pref->NarouCookie = LoginCookie;
        window = std::make_unique<TestWindow>();
        return true;
    }

    ~SiteWindow()
    {
        window.reset();
        Hosts::set(Hosts());
    }
};

// The base of a test object whose test functions each start from a fresh
// SiteWindow: init() calls startSiteWindow(), cleanup() endSiteWindow(), and
// the test functions reach the parts through the pointers.
class SiteWindowTest
{
protected:
    FakeSite *site = nullptr;
    ScriptedDesktop *desktop = nullptr;
    QTemporaryDir *downloads = nullptr;
    TestWindow *window = nullptr;

    bool startSiteWindow()
    {
        m_siteWindow = std::make_unique<SiteWindow>();
        site = &m_siteWindow->site;
        desktop = &m_siteWindow->desktop;
        downloads = &m_siteWindow->downloads;
        if (!m_siteWindow->start())
            return false;
        window = m_siteWindow->window.get();
        return true;
    }

    void endSiteWindow()
    {
        window = nullptr;
        m_siteWindow.reset();
        site = nullptr;
        desktop = nullptr;
        downloads = nullptr;
    }

private:
    std::unique_ptr<SiteWindow> m_siteWindow;
};
