// The settings tab: restoring the stored settings when the main window opens,
// saving them on every change of tab, "適用" and close, and the tab's handlers.

#include "mainwindow/Window1.h"

#include "app/App.h"
#include "app/Desktop.h"
#include "app/PrefFile.h"
#include "app/prefa.h"
#include "mainwindow/TabPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>

#include <limits>

namespace {

// The template PushButton16_Action puts back into TextField9.
const QString kInitialTemplate = QStringLiteral("$[ncode]_$[number]_$[title]  $[subtitle]");
const QString kLoginMissing = QStringLiteral("ログイン設定が入力されていません");

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// Rows from their stored form (TAB between rows), then the stored row.
void restorePopup(QComboBox *popup, const QString &list, qint64 index)
{
    // An empty stored list adds no rows and leaves the popup's selection as it was.
    if (list.isEmpty())
        return;
    const QStringList rows = list.split(QLatin1Char('\t'));
    for (const QString &row : rows)
        popup->addItem(row);
    // A stored index outside int range becomes -1 (no row) instead of wrapping when it is narrowed
    // to int.
    const bool fits = index >= std::numeric_limits<int>::min() && index <= std::numeric_limits<int>::max();
    popup->setCurrentIndex(fits ? int(index) : -1);
}

void storePopup(const QComboBox *popup, QString &list, qint64 &index)
{
    // A popup with no rows leaves both stored values untouched, so an unfilled popup never erases
    // a stored list.
    if (popup->count() == 0)
        return;
    QStringList rows;
    for (int i = 0; i < popup->count(); ++i)
        rows << popup->itemText(i);
    list = rows.join(QLatin1Char('\t'));
    // -1 when no row is selected; restorePopup passes -1 back as no row.
    index = popup->currentIndex();
}

// 0 off, 1 on, anything else leaves the box as it is.
void restoreTwoState(QCheckBox *box, qint64 value)
{
    if (value == 0)
        box->setChecked(false);
    else if (value == 1)
        box->setChecked(true);
}

} // namespace

// ---------------------------------------------------------------------------
// Open and close

void Window1::Event_Open()
{
    // Pref is null until the application's open handler sets it; nothing is restored then.
    if (!Pref)
        return;
    // The login probe below may switch to the 設定 tab; saving then would put
    // the controls' start state over the settings not yet restored.
    m_settingsOpening = true;

    TextField1->setText(Pref->UserID);
    TextField5->setText(Pref->Password);

    // A missing download folder gets one in the documents folder. If it cannot be made, DLFolder
    // stays empty and the label shows nothing.
    if (Pref->DLFolder.isEmpty()) {
        const QString folder = QDir(documentsFolder()).filePath(QStringLiteral("Yomikago Download"));
        QDir().mkpath(folder);
        if (QFileInfo(folder).isDir())
            Pref->DLFolder = QDir::toNativeSeparators(folder);
    }
    Label11->setText(Pref->DLFolder);

    // The login result only sets the label; a failed login leaves the label unchanged.
    if (MP_Login())
        Label25->setText(QStringLiteral("OK"));

    restorePopup(PopupMenu1, Pref->Moji_HankakuList, Pref->Moji_Hankaku);
    restorePopup(PopupMenu2, Pref->Moji_CodeList, Pref->Moji_Code);
    restorePopup(PopupMenu3, Pref->Moji_KaigyouList, Pref->Moji_Kaigyou);

    restoreTwoState(CheckBox9, Pref->Aozora);
    restoreTwoState(CheckBox10, Pref->Title_Henkan);

    // A stored value other than 0 or 1 leaves both buttons in their start state; DLtype below
    // works the same way with three buttons.
    if (Pref->FileType == 0)
        RadioButton4->setChecked(true);
    else if (Pref->FileType == 1)
        RadioButton5->setChecked(true);

    // Any value but 1 clears the box, unlike restoreTwoState, which leaves it alone.
    CheckBox1->setChecked(Pref->Arasuji == 1);

    if (Pref->DLtype == 0)
        RadioButton1->setChecked(true);
    else if (Pref->DLtype == 1)
        RadioButton2->setChecked(true);
    else if (Pref->DLtype == 2)
        RadioButton3->setChecked(true);

    const qint64 fileName = Pref->FileName;
    // Passes -1 and any row index the popup already holds; every other stored value becomes -1, no
    // row. A stored row survives only if the popup has been filled by this point.
    PopupMenu4->setCurrentIndex(fileName >= -1 && fileName < PopupMenu4->count() ? int(fileName) : -1);

    // An empty template names no file: the field keeps its initial template.
    if (!Pref->CustomFileName.isEmpty())
        TextField9->setText(Pref->CustomFileName);

    CheckBox7->setChecked(Pref->Seikihyogen == 1);
    TextField10->setText(Pref->SeikihyogenTextKensaku);
    TextField11->setText(Pref->SeikihyogenTextOkikae);

    CheckBox8->setChecked(Pref->UpdateCheck == 1);

    // Cleared before the update check, so tab changes from here on save again.
    m_settingsOpening = false;

    MP_UpdateCheck();
}

void Window1::Event_Close()
{
    MP_PrefWrite();
    if (!Pref)
        return;
    // contentBounds gives the window's place and size, which go into the record's four window
    // lines.
    const QRect bounds = contentBounds();
    Pref->MainWindowTop = bounds.top();
    Pref->MainWindowLeft = bounds.left();
    Pref->MainWindowWidth = bounds.width();
    Pref->MainWindowHeight = bounds.height();
}

// ---------------------------------------------------------------------------
// Saving

void Window1::MP_PrefWrite()
{
    MP_PrefSave();
}

// Copies every control on the settings tab into the record, then writes the file through the
// application object. A text field with a problem keeps its previous stored value while all others
// are taken, and the messages are shown together. Returns NotWritten when there is no record or
// the write fails, Refused when the file was written but some field was held back, and Saved
// otherwise.
Window1::PrefSave Window1::MP_PrefSave()
{
    if (!Pref)
        return PrefSave::NotWritten;

    QStringList problems;
    const auto takeText = [&problems](QString &field, const QLineEdit *edit, const QString &caption,
                                      bool scrambled) {
        const QString problem = PrefFile::storeProblem(caption, edit->text(), scrambled);
        if (problem.isEmpty())
            field = edit->text();
        else
            problems << problem;
    };

    // Only the two credential fields are checked against the scrambler's byte limit; the other
    // text fields are checked for line breaks only.
    takeText(Pref->UserID, TextField1, QStringLiteral("IDまたはメールアドレス"), true);
    takeText(Pref->Password, TextField5, QStringLiteral("パスワード"), true);

    if (RadioButton4->isChecked())
        Pref->FileType = 0;
    else if (RadioButton5->isChecked())
        Pref->FileType = 1;

    Pref->Arasuji = CheckBox1->isChecked() ? 1 : 0;

    storePopup(PopupMenu1, Pref->Moji_HankakuList, Pref->Moji_Hankaku);
    storePopup(PopupMenu2, Pref->Moji_CodeList, Pref->Moji_Code);
    storePopup(PopupMenu3, Pref->Moji_KaigyouList, Pref->Moji_Kaigyou);

    Pref->Aozora = CheckBox9->isChecked() ? 1 : 0;
    Pref->Title_Henkan = CheckBox10->isChecked() ? 1 : 0;

    if (RadioButton1->isChecked())
        Pref->DLtype = 0;
    else if (RadioButton2->isChecked())
        Pref->DLtype = 1;
    else if (RadioButton3->isChecked())
        Pref->DLtype = 2;

    // -1 when no row is selected, which Event_Open accepts back as no row.
    Pref->FileName = PopupMenu4->currentIndex();
    takeText(Pref->CustomFileName, TextField9, QStringLiteral("カスタムファイル名"), false);

    Pref->Seikihyogen = CheckBox7->isChecked() ? 1 : 0;
    takeText(Pref->SeikihyogenTextKensaku, TextField10, QStringLiteral("検索"), false);
    takeText(Pref->SeikihyogenTextOkikae, TextField11, QStringLiteral("置換"), false);

    Pref->UpdateCheck = CheckBox8->isChecked() ? 1 : 0;

    if (!problems.isEmpty()) {
        problems << QStringLiteral("この項目は保存されませんでした");
        Desktop::messageBox(problems.join(QLatin1Char('\n')));
    }

    App *app = App::instance();
    // A refused field does not stop the write: the remaining values are still saved.
    if (!app || !app->MP_PrefWrite())
        return PrefSave::NotWritten;
    return problems.isEmpty() ? PrefSave::Saved : PrefSave::Refused;
}

// ---------------------------------------------------------------------------
// Tab panel

void Window1::TabPanel1_Change()
{
    // Skips saving while Event_Open is restoring, when m_settingsOpening is set.
    if (m_settingsOpening)
        return;
    MP_PrefWrite();
}

bool Window1::TabPanel1_MouseDown(int, int)
{
    // Shows the message and returns true when the panel's value is 2 and either login field is
    // empty; otherwise returns false.
    if (TabPanel1->value() == 2 && (TextField1->text().isEmpty() || TextField5->text().isEmpty())) {
        Desktop::messageBox(kLoginMissing);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Settings tab controls

void Window1::CheckBox1_Action()
{
    // Handlers store into the record at once, but the file is written only later, by MP_PrefWrite
    // or the "適用" button.
    if (Pref)
        Pref->Arasuji = CheckBox1->isChecked() ? 1 : 0;
}

void Window1::RadioButton5_Action()
{
    MP_PDF_Menu_Check(false);
    if (Pref)
        Pref->FileType = 1;
}

void Window1::RadioButton4_Action()
{
    MP_PDF_Menu_Check(true);
    if (Pref)
        Pref->FileType = 0;
}

void Window1::PopupMenu4_Open()
{
    // Filling selects no row (the open handler restores the stored one), and
    // must not pass through the change handler on the way.
    const QSignalBlocker block(PopupMenu4);
    // Clearing first keeps repeated openings from piling up duplicate rows.
    PopupMenu4->clear();
    PopupMenu4->addItems({QStringLiteral("そのままのファイル名"), QStringLiteral("ファイル名の後にサブタイトルを追加"),
                          QStringLiteral("サブタイトルの後にファイル名を追加"),
                          QStringLiteral("サブタイトルをファイル名にする"), QStringLiteral("カスタムファイル名")});
    PopupMenu4->setCurrentIndex(-1);
}

void Window1::PopupMenu4_Change()
{
    if (Pref)
        Pref->FileName = PopupMenu4->currentIndex();
}

void Window1::RadioButton3_Action()
{
    // The isChecked test lets a call for a button that is not checked leave DLtype alone.
    if (Pref && RadioButton3->isChecked())
        Pref->DLtype = 2;
}

void Window1::RadioButton2_Action()
{
    if (Pref && RadioButton2->isChecked())
        Pref->DLtype = 1;
}

void Window1::RadioButton1_Action()
{
    if (Pref && RadioButton1->isChecked())
        Pref->DLtype = 0;
}

void Window1::PushButton8_Action()
{
    const QString chosen = Desktop::chooseFolder(QStringLiteral("保存場所選択"), QStringLiteral("選択する"),
                                                 QStringLiteral("保存したいフォルダを選択してください"),
                                                 documentsFolder());
    // A cancelled chooser gives an empty string and changes nothing.
    if (chosen.isEmpty() || !Pref)
        return;
    // The folder path is stored on a plain text line, so only line breaks are refused.
    const QString problem = PrefFile::storeProblem(QStringLiteral("保存場所"), chosen, false);
    if (!problem.isEmpty()) {
        Desktop::messageBox(problem);
        return;
    }
    Pref->DLFolder = QDir::toNativeSeparators(chosen);
    Label11->setText(Pref->DLFolder);
}

void Window1::CheckBox7_Action()
{
    // The two text fields are editable only while CheckBox7 is checked; their contents are saved
    // either way.
    const bool on = CheckBox7->isChecked();
    TextField10->setEnabled(on);
    TextField11->setEnabled(on);
}

void Window1::PushButton16_Action()
{
    TextField9->setText(kInitialTemplate);
}

void Window1::PushButton15_Action()
{
    // Each outcome of the save gets its own message; NotWritten also shows the file's path so that
    // the user can find it.
    switch (MP_PrefSave()) {
    case PrefSave::Saved:
        Desktop::messageBox(QStringLiteral("設定を適用しました"));
        break;
    case PrefSave::NotWritten:
        Desktop::messageBox(QStringLiteral("設定ファイルを書き込めませんでした") + QLatin1Char('\n')
                            + QDir::toNativeSeparators(PrefFile::filePath()));
        break;
    case PrefSave::Refused:
        // Already reported by the save.
        break;
    }
}
