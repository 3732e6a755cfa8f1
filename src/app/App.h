#pragma once

#include <QObject>

class MenuBar1;

// The application object: start-up, shut-down, the preference file's reader
// and writer, and the three menu commands of the program's own.
class App : public QObject
{
    Q_OBJECT

public:
    App();
    ~App() override;

    // The one application object; null before it is created.
    static App *instance();

    // Version record: 2, 2, 0, 0, 3.
    static constexpr int MajorVersion = 2;
    static constexpr int MinorVersion = 2;
    static constexpr int BugVersion = 0;
    static constexpr int StageCode = 0;
    static constexpr int NonReleaseVersion = 3;

    // Runs when the event loop has started: settings, main window, bounds.
    void Event_Open();
    // Runs when the application quits: writes the preference file.
    void Event_Close();

    // Menu commands; each returns true when it has handled the pick.
    bool _ExtraAbout_Action();
    bool _ExtraSite_Action();
    bool _Preference_Action();

    // Preference file reader and writer.
    void MP_PrefRead();
    // Returns false when the file could not be written.
    bool MP_PrefWrite();

    // Asks the application to quit once control returns to the event loop.
    void requestQuit();

private:
    void bindMenuCommands(MenuBar1 *bar);

    // Set when the preference file is there but could not be read: this
    // run's record holds none of its settings, so no write may replace it.
    bool m_keepPrefFile = false;
};
