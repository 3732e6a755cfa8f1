#pragma once

#include <QString>

// The one settings record of the run. Plain public fields: whoever needs a
// setting reads or assigns it directly. Everything starts at 0 or empty.
class prefa
{
public:
    qint64 RefererCheck = 0;
    QString Referer;
    qint64 TimeOut = 0;
    qint64 DLFolderCheck = 0;
    QString DLFolder;
    qint64 GuessFileName = 0;
    QString UserID;
    QString Password;
    QString NarouCookie;
    qint64 MainWindowTop = 0;
    qint64 MainWindowLeft = 0;
    qint64 MainWindowWidth = 0;
    qint64 MainWindowHeight = 0;
    qint64 URLEncodeCheck = 0;
    qint64 FileName = 0;
    qint64 FileType = 0;
    qint64 Arasuji = 0;
    qint64 DLtype = 0;
    QString CustomFileName;
    qint64 Seikihyogen = 0;
    QString SeikihyogenTextKensaku;
    QString SeikihyogenTextOkikae;
    qint64 Moji_Hankaku = 0;
    qint64 Moji_Code = 0;
    qint64 Moji_Kaigyou = 0;
    QString Moji_HankakuList;
    QString Moji_CodeList;
    QString Moji_KaigyouList;
    qint64 UpdateCheck = 0;
    qint64 Aozora = 0;
    qint64 Title_Henkan = 0;
};

namespace myglobal {
// Set by the application's open handler; lives until the end of the run.
extern prefa *Pref;
} // namespace myglobal
using myglobal::Pref;
