#pragma once

#include "app/PrefFile.h"
#include "app/prefa.h"

#include <QDir>
#include <QTemporaryDir>

// A temporary application folder with its own "pref" folder, where the
// preference file is read and written for as long as the sandbox lives; the
// settings record starts empty.
class PrefSandbox
{
public:
    PrefSandbox()
    {
        m_ok = m_dir.isValid() && QDir(m_dir.path()).mkdir(QStringLiteral("pref"));
        PrefFile::setApplicationFolder(m_dir.path());
        if (!Pref)
            Pref = new prefa;
        *Pref = prefa();
    }
    ~PrefSandbox() { PrefFile::setApplicationFolder(QString()); }
    PrefSandbox(const PrefSandbox &) = delete;
    PrefSandbox &operator=(const PrefSandbox &) = delete;

    bool isValid() const { return m_ok; }
    // A path inside the application folder.
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    QString prefFolder() const { return filePath(QStringLiteral("pref")); }
    QString prefPath() const { return filePath(QStringLiteral("pref/Yomikago.pref")); }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};
