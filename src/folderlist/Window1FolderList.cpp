#include "mainwindow/Window1.h"

#include "app/Desktop.h"
#include "app/prefa.h"
#include "folderlist/FolderFilter.h"
#include "folderlist/FolderRegistration.h"
#include "folderlist/FolderWalk.h"
#include "folderlist/ListFile.h"
#include "folderlist/NovelCode.h"
#include "mainwindow/ColorListBox.h"
#include "search/SakuhinInfoURLConnection.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QThread>

// Download-folder list: the walk of the download folder, the filter over the
// list's snapshot, registration into the queue, the row actions and the list
// file. The logic lives in the units of src/folderlist; these handlers tie it
// to the tab's controls.

namespace {

const QString kListFileFilter = QStringLiteral("リスト (*.tsv *.txt);;すべてのファイル (*)");

QList<QStringList> allRows(const ColorListBox *list)
{
    QList<QStringList> rows;
    rows.reserve(list->rowCount());
    for (int row = 0; row < list->rowCount(); ++row)
        rows.append(list->rowCells(row));
    return rows;
}

} // namespace

// One walk of the download folder on a worker thread. The worker reads the
// file system only; the rows are taken on the window's thread once it ends.
// Destroying the job (with the window) stops the walk and waits for it.
class Window1::FolderWalkJob : public QObject
{
public:
    FolderWalkJob(Window1 *window, const QString &folder) : QObject(window), m_folder(folder)
    {
        m_thread = QThread::create([this] {
            m_found = !m_folder.isEmpty() && QFileInfo(m_folder).isDir();
            if (m_found)
                m_rows = FolderWalk::walk(m_folder, 0, {}, &m_cancel);
        });
        connect(m_thread, &QThread::finished, window, &Window1::folderWalkFinished);
        m_thread->start();
    }

    ~FolderWalkJob() override
    {
        m_cancel = true;
        m_thread->wait();
        delete m_thread;
    }

    // Only once the thread has finished.
    const QList<FolderRow> &rows() const { return m_rows; }
    bool found() const { return m_found; }
    const QString &folder() const { return m_folder; }

private:
    QThread *m_thread = nullptr;
    std::atomic_bool m_cancel{false};
    const QString m_folder;
    QList<FolderRow> m_rows;
    bool m_found = false;
};

// ---------------------------------------------------------------------------
// The walk

void Window1::PushButton18_Action()
{
    MP_FolderListRead();
}

// Starts the walk; a press while one runs does nothing.
void Window1::MP_FolderListRead()
{
    if (m_folderWalk)
        return;
    folderTabEnabled(false);
    m_folderWalk = new FolderWalkJob(this, Pref ? Pref->DLFolder : QString());
}

void Window1::folderWalkFinished()
{
    if (!m_folderWalk)
        return;
    QList<QStringList> rows;
    p_DownloadBrowserNcode.clear();
    for (const FolderRow &row : m_folderWalk->rows()) {
        rows.append(row.cells());
        p_DownloadBrowserNcode.append(row.code);
    }
    const bool found = m_folderWalk->found();
    const QString folder = m_folderWalk->folder();
    delete m_folderWalk;
    m_folderWalk = nullptr;

    // The filter searches what the folder holds now.
    p_ListKioku = rows;
    folderListShow(rows, false);
    folderListCount();
    folderTabEnabled(true);
    if (!found)
        Desktop::messageBox(QStringLiteral("保存フォルダが見つかりません\n") + QDir::toNativeSeparators(folder));
}

// The same walk on the calling thread, below one folder, adding the rows of
// codes not listed yet.
void Window1::MP_FolderItem(const QString &folder, qint64 depth)
{
    const QList<FolderRow> rows = FolderWalk::walk(folder, int(depth), p_DownloadBrowserNcode);
    QList<QStringList> cells;
    for (const FolderRow &row : rows) {
        cells.append(row.cells());
        p_DownloadBrowserNcode.append(row.code);
    }
    folderListShow(cells, true);
}

// Adds the row of one saved file (its folder as the title, the folder above
// as the author) when its name carries a code not listed yet.
bool Window1::MP_ItemCheck(const QString &path)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return false;
    const QString code = MP_NcodeSuisoku(file.fileName());
    if (code.isEmpty() || p_DownloadBrowserNcode.contains(code, Qt::CaseInsensitive))
        return false;
    p_DownloadBrowserNcode.append(code);
    folderListShow({FolderWalk::rowOf(QFile::encodeName(file.absolutePath()), code).cells()}, true);
    return true;
}

QString Window1::MP_NcodeSuisoku(const QString &fileName)
{
    return NovelCode::guess(fileName);
}

void Window1::folderListShow(const QList<QStringList> &rows, bool append)
{
    Listbox4->setUpdatesEnabled(false);
    if (!append)
        Listbox4->deleteAllRows();
    for (const QStringList &row : rows)
        Listbox4->addRow(row);
    Listbox4->setUpdatesEnabled(true);
}

void Window1::folderListCount()
{
    Label20->setText(QString::number(Listbox4->rowCount()) + QStringLiteral(" 項目"));
}

void Window1::folderTabEnabled(bool enabled)
{
    for (QPushButton *button : {PushButton17, PushButton18, PushButton19, PushButton20, PushButton21,
                                PushButton23, PushButton24})
        button->setEnabled(enabled);
}

// ---------------------------------------------------------------------------
// Snapshot and filter

// Copies the list's rows into the (empty) snapshot.
void Window1::MP_ListKioku()
{
    if (Listbox4->rowCount() == 0)
        return;
    p_ListKioku = allRows(Listbox4);
}

// Return or Enter in the filter field filters; the key still reaches the field.
bool Window1::TextField12_KeyDown(const QString &key)
{
    if (key == QLatin1String("\r") || key == QString(QChar(3)))
        PushButton24->click();
    return false;
}

void Window1::PushButton24_Action()
{
    if (p_ListKioku.isEmpty())
        MP_ListKioku();
    FolderFilter::Field field = FolderFilter::Field::None;
    if (RadioButton6->isChecked())
        field = FolderFilter::Field::Title;
    else if (RadioButton7->isChecked())
        field = FolderFilter::Field::Author;
    else if (RadioButton8->isChecked())
        field = FolderFilter::Field::Code;
    folderListShow(FolderFilter::apply(p_ListKioku, TextField12->text(), field), false);
}

// With rows selected: removes them from the list and from the snapshot, where
// the rows a filter hides stay. With none: empties the list and the snapshot.
void Window1::PushButton19_Action()
{
    // A scattered selection of a long list is taken out in one rebuild, not
    // row by row.
    const QList<int> selected = Listbox4->selectedRows();
    if (selected.isEmpty()) {
        Listbox4->deleteAllRows();
        p_ListKioku.clear();
    } else {
        QList<QStringList> removed;
        removed.reserve(selected.size());
        for (const int row : selected)
            removed.append(Listbox4->rowCells(row));
        {
            const QSignalBlocker quiet(Listbox4);
            Listbox4->removeRows(selected);
        }
        FolderFilter::removeFrom(p_ListKioku, removed);
        Listbox4_Change();
    }
    folderListCount();
}

// ---------------------------------------------------------------------------
// Selection, registration and row actions

bool Window1::Listbox4_CellClick(int, int, int, int)
{
    return false;
}

void Window1::Listbox4_CellAction(int, int) {}

// The captions follow the selection: what the buttons do depends on it.
void Window1::Listbox4_Change()
{
    if (Listbox4->selectedCount() > 0) {
        PushButton17->setText(QStringLiteral("選択登録"));
        PushButton19->setText(QStringLiteral("選択クリア"));
    } else {
        PushButton17->setText(p_WanpakuCheck ? QStringLiteral("登録") : QStringLiteral("選択登録"));
        PushButton19->setText(QStringLiteral("全てクリア"));
    }
}

void Window1::PushButton17_Action()
{
    QList<bool> selected;
    selected.reserve(Listbox4->rowCount());
    for (int row = 0; row < Listbox4->rowCount(); ++row)
        selected.append(Listbox4->isSelected(row));
    const FolderRegistration::Result result = FolderRegistration::run(
        allRows(Listbox4), selected, p_WanpakuCheck, [this] { return MP_SaidaiToroku(); },
        [this](const QStringList &queueRow) { Listbox2->addRow(queueRow); });
    switch (result.outcome) {
    case FolderRegistration::Outcome::NotSelected:
        Desktop::messageBox(QStringLiteral("選択されていません"));
        break;
    case FolderRegistration::Outcome::Done:
        Desktop::messageBox(FolderRegistration::doneMessage(result));
        break;
    case FolderRegistration::Outcome::Nothing:
    case FolderRegistration::Outcome::QueueFull:
        break;
    }
}

// The row under the pointer: its work information, or with Alt its page in
// the browser.
void Window1::Listbox4_DoubleClick()
{
    const int row = Listbox4->rowFromPoint(Listbox4->viewport()->mapFromGlobal(QCursor::pos()));
    if (row < 0)
        return;
    const QString code = Listbox4->cell(row, 2);
    if (QGuiApplication::keyboardModifiers() & Qt::AltModifier) {
        const QString page = NovelCode::pageAddress(code);
        if (!page.isEmpty())
            Desktop::openUrl(page);
        return;
    }
    // The work information comes from the site's search API, which knows
    // N-codes only.
    if (!NovelCode::isNCode(code))
        return;
    SakuhinInfoConnection->AdultCheck = false;
    SakuhinInfoConnection->RetryCount = 0;
    MP_SakuhinInfo(code);
}

// The title folder of the first selected row; the download folder when no
// row is selected or the row came from a list file.
void Window1::PushButton23_Action()
{
    const int row = Listbox4->listIndex();
    const QString path = row >= 0 ? Listbox4->cell(row, 3) : QString();
    if (path.isEmpty()) {
        MP_DLfolderOpen();
        return;
    }
    if (!FolderWalk::cellIsFolder(path))
        Desktop::messageBox(QStringLiteral("フォルダが見つかりません\n") + path);
    else if (FolderWalk::isAddressCell(path))
        Desktop::openUrl(path); // a name that is not text: its bytes travel in the address
    else
        Desktop::openFolder(path);
}

// ---------------------------------------------------------------------------
// List file

void Window1::PushButton21_Action()
{
    const QString path = Desktop::saveFile(kListFileFilter, ListFile::proposedName(), Pref->DLFolder);
    if (path.isEmpty())
        return;
    const QString failure = ListFile::write(path, allRows(Listbox4));
    if (!failure.isEmpty())
        Desktop::messageBox(QStringLiteral("リストを書き出せませんでした\n") + failure);
}

// Appends the file's rows; a file that cannot be read adds none.
void Window1::PushButton20_Action()
{
    const QString path = Desktop::openFile(kListFileFilter, Pref->DLFolder);
    if (path.isEmpty())
        return;
    const ListFile::ReadResult file = ListFile::read(path);
    switch (file.error) {
    case ListFile::ReadResult::Error::None:
        break;
    case ListFile::ReadResult::Error::CannotOpen:
        Desktop::messageBox(QStringLiteral("リストファイルを開けませんでした\n") + file.detail);
        return;
    case ListFile::ReadResult::Error::ReadFailed:
        Desktop::messageBox(QStringLiteral("リストファイルを読み込めませんでした\n") + file.detail);
        return;
    case ListFile::ReadResult::Error::NotUtf8:
        Desktop::messageBox(QStringLiteral("リストファイルが UTF-8 ではないため読み込めませんでした"));
        return;
    }
    folderListShow(file.rows, true);
    // A taken snapshot gets the new rows too, so the next filter keeps them.
    if (!p_ListKioku.isEmpty())
        p_ListKioku += file.rows;
    folderListCount();
}
