/*
 * Prepares the download target and writes the body into it. MP_DirectoryCreate hands the layout to
 * a DirectoryCreateThread, and that thread's finished signal reaches onLaidOut. onLaidOut takes
 * the result, applies the same-name policy through MP_FileCheck, and either re-sends the request
 * as a resume or opens the file in openTarget. openTarget pushes the held body bytes through
 * MP_FileSave, which buffers, decodes chunks or caps at the announced length, and ends through
 * MP_LastFileSave and MP_Final. Emitted signals and MP_Error can reset the client, so each step
 * compares m_generation around such calls and stops when it changed.
 */
#include "filedownload/DownloadSocket.h"

#include "app/Desktop.h"
#include "util/Kakuchoshi.h"

#include <QFile>
#include <QFileInfo>
#include <QSslSocket>

#include <algorithm>

// The download-to-file client's second half: the target (layout worker,
// same-name policy, opening), body writing and the final step.

// ---------------------------------------------------------------- the target

void DownloadSocket::MP_DirectoryCreate()
{
    // A worker still running is stopped before a new one is stored in DownloadDirectoryThread, so
    // only one layout is tracked at a time.
    stopWorker();
    LayoutJob job;
    job.base = DownloadFolder;
    job.url = OriginalURL;
    job.mode = DirectorySave;
    job.day = LayoutDate ? LayoutDate() : QDate::currentDate();
    job.fileName = FileName;
    job.sameFileName = SameFileName;
    auto *thread = new DirectoryCreateThread(job, this);
    DownloadDirectoryThread = thread;
    // The serial is captured by value so that onLaidOut can tell this worker's finish from one
    // made stale by a later layout or a reset.
    const quint64 serial = m_layoutSerial;
    connect(thread, &QThread::finished, this, [this, serial] { onLaidOut(serial); });
    thread->start();
}

void DownloadSocket::onLaidOut(quint64 serial)
{
    if (serial != m_layoutSerial || !DownloadDirectoryThread)
        return;
    // finished has been emitted, but wait makes sure run has returned before the result is read
    // and the thread deleted.
    DownloadDirectoryThread->wait();
    const LayoutResult result = DownloadDirectoryThread->result();
    delete DownloadDirectoryThread;
    DownloadDirectoryThread = nullptr;
    if (result.stopped)
        return;
    if (result.error != 0) {
        MP_Error(result.error, 0);
        return;
    }
    DownloadFolder = result.folder;
    DownloadItem = result.target;
    // A name that differs from the requested one means policy 3 picked a numbered name, so
    // openTarget creates it with NewOnly instead of truncating.
    m_newName = result.fileName != FileName;
    FileName = result.fileName;
    m_targetExists = result.exists;
    m_targetSize = result.size;

    // MP_FileCheck may raise SameFileExists, which resets the client and changes m_generation;
    // after that no field may be touched.
    const quint64 generation = m_generation;
    const bool resume = MP_FileCheck();
    if (generation != m_generation)
        return; // refused (error 6)
    // A resume re-sends the request with ResumeCheck set, so the reply to the new request takes
    // over; TrueDownloadCheck and m_peerClosed are cleared for it.
    if (resume) {
        // Ask the server for the rest of the file.
        ResumeCheck = true;
        TrueDownloadCheck = false;
        m_peerClosed = false;
        MP_DownloadStart2();
        return;
    }
    ResumeCheck = false;
    openTarget();
}

// Returns true only under policy 0 with an existing, non-empty target. For example, a 5000-byte
// file sets ResumeFileSize to 5000 and asks to resume, while an existing empty file yields false
// and is rewritten by openTarget.
bool DownloadSocket::MP_FileCheck()
{
    if (DownloadItem.isEmpty() || !m_targetExists)
        return false;
    switch (SameFileName) {
    case 0:
        ResumeFileSize = double(m_targetSize);
        return m_targetSize > 0;
    case 1:
        MP_Error(SameFileExists, 0);
        return false;
    default:
        return false; // 2 overwrite; 3 a new name was chosen
    }
}

void DownloadSocket::openTarget()
{
    if (DownloadItem.isEmpty()) {
        MP_Error(NoFile, 0);
        return;
    }
    auto *file = new QFile(DownloadItem);
    bool opened = false;
    // A resume opens the file only if its size still equals ResumeFileSize, then appends at its
    // end; a size that changed after the layout fails as LengthMismatch.
    if (ResumeCheck) {
        opened = file->open(QIODevice::ReadWrite) && file->size() == qint64(ResumeFileSize)
                 && file->seek(file->size());
    } else if (m_newName) {
        opened = file->open(QIODevice::WriteOnly | QIODevice::NewOnly);
    } else {
        opened = file->open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    if (!opened) {
        delete file;
        MP_Error(ResumeCheck ? LengthMismatch : NoFile, 0);
        return;
    }
    DownloadStream = file;
    m_ownsTarget = true;

    const quint64 generation = m_generation;
    emit I_DownloadStart(TotalFileSize, ResumeFileSize, FileName);
    if (generation != m_generation)
        return;
    // The body is the header packet's bytes after m_bodyOffset followed by those that arrived
    // while the layout ran, so arrival order is kept.
    const QByteArray body = FirstBuffer.mid(m_bodyOffset) + SecondBuffer;
    FirstBuffer.clear();
    SecondBuffer.clear();
    DownloadCheck = true;
    MP_FileSave(body);
    if (generation != m_generation)
        return;
    // A close that came during the layout is handled only now that the held bytes are written.
    if (m_peerClosed) {
        finishAtClose();
        return;
    }
    // Bytes still queued on the socket are read now rather than waiting for another readyRead.
    if (m_connectionOpen && m_socket->bytesAvailable() > 0)
        onReadyRead();
}

// ---------------------------------------------------------------- writing

bool DownloadSocket::writeOut(const QByteArray &bytes)
{
    // Empty input succeeds even without an open file; a short write counts as a failure and raises
    // NoFile.
    if (bytes.isEmpty())
        return true;
    if (!DownloadStream || DownloadStream->write(bytes) != bytes.size()) {
        MP_Error(NoFile, 0);
        return false;
    }
    return true;
}

void DownloadSocket::MP_FileSave(const QByteArray &data)
{
    if (!DownloadStream) {
        MP_Error(NoFile, 0);
        return;
    }
    const quint64 generation = m_generation;
    // Chunked bodies bypass FileBuffer: each decoded piece is written at once, and the end is
    // known only when the decoder reports Done. On Malformed, the good bytes before the fault are
    // written, then the transfer fails.
    if (ChunkCheck) {
        QByteArray decoded;
        const ChunkDecoder::State state = m_chunks.feed(data, decoded);
        TotalSaveSize = savedBytes() + double(decoded.size());
        emit I_FileSize(TotalFileSize, TotalSaveSize);
        if (generation != m_generation || !writeOut(decoded))
            return;
        if (state == ChunkDecoder::State::Malformed)
            MP_Error(LengthMismatch, 0);
        else if (state == ChunkDecoder::State::Done)
            MP_Final(true);
        return;
    }

    // Bytes beyond the announced length are not part of the file.
    QByteArray bytes = data;
    if (m_lengthKnown) {
        // Example: with m_answerEnd 1000 and 900 bytes saved or buffered, a 250-byte packet keeps
        // 100 bytes; a negative room keeps none.
        const double room = m_answerEnd - (savedBytes() + double(FileBuffer.size()));
        if (room < double(bytes.size()))
            bytes.truncate(qsizetype(std::max(0.0, room)));
    }
    FileBuffer += bytes;
    TotalSaveSize = savedBytes() + double(FileBuffer.size());
    // The buffer is written once it reaches FileBufferSize, capped at 16 MiB; with a setting of 0,
    // every packet is written at once.
    if (double(FileBuffer.size()) >= std::min(FileBufferSize, MaxFileBufferSize)) {
        emit I_FileSize(TotalFileSize, TotalSaveSize);
        if (generation != m_generation || !writeOut(FileBuffer))
            return;
        FileBuffer.clear();
    }
    // On a resume, m_answerEnd is where this answer's part ends; if it stops short of
    // TotalFileSize, e.g. 800 of 1000, the file cannot become whole.
    if (m_lengthKnown && TotalSaveSize >= m_answerEnd) {
        if (TotalSaveSize < TotalFileSize) {
            // The answer's part is in, yet the file is not whole.
            MP_Error(LengthMismatch, 0);
            return;
        }
        if (!MP_LastFileSave())
            return;
        emit I_FileSize(TotalFileSize, TotalSaveSize);
        if (generation != m_generation)
            return;
        FileBuffer.clear();
        // With a checksum expected, CRCHashCheck is set and MP_Final is not called here; the file
        // is already flushed and closed.
        if (!CRCHash.isEmpty()) {
            CRCHashCheck = true;
            return;
        }
        MP_Final(true);
    }
}

bool DownloadSocket::MP_LastFileSave()
{
    if (!writeOut(FileBuffer))
        return false;
    if (!DownloadStream->flush()) {
        MP_Error(NoFile, 0);
        return false;
    }
    DownloadStream->close();
    return true;
}

void DownloadSocket::MP_Final(bool ok)
{
    if (!ok) {
        const QString target = DownloadItem;
        if (DownloadStream)
            DownloadStream->close();
        if (!target.isEmpty())
            QFile::remove(target);
        m_ownsTarget = false;
        MP_Error(ChecksumFailed, 0);
        emit Error();
        return;
    }

    const quint64 generation = m_generation;
    // DownloadComplete goes out before any rename or dating, and a handler that resets the client
    // ends this step.
    emit DownloadComplete(CRCHashCheck, TotalSaveSize);
    if (generation != m_generation)
        return;
    if (DownloadStream && DownloadStream->isOpen()) {
        DownloadStream->flush();
        DownloadStream->close();
    }
    bool failed = false;
    QString target = DownloadItem;
    // Only when no extension is known are the file's first 256 bytes examined; the found extension
    // is appended unless the name already has a dot and KakuchoshiHogo is set.
    if (KakuchoshiCheck && kakuchoshi.isEmpty()) {
        QFile reader(target);
        failed = !reader.open(QIODevice::ReadOnly);
        const QString extension = failed ? QString() : Kakuchoshi::MG_KakuchoshiHanbetu(reader.read(256));
        reader.close();
        if (!extension.isEmpty() && !(FileName.contains(u'.') && KakuchoshiHogo)) {
            const QString renamed = target + u'.' + extension;
            // An existing file of the new name is never replaced.
            failed = QFileInfo::exists(renamed) || !QFile::rename(target, renamed);
            if (!failed)
                target = renamed;
        }
    }
    if (!failed && ModifiedDateCheck && ModifiedDate.isValid()) {
        QFile dated(target);
        // The file is opened for writing so that its modification time can be set; the birth time
        // is set unchecked because not every platform keeps one.
        failed = !dated.open(QIODevice::ReadWrite | QIODevice::Append)
                 || !dated.setFileTime(ModifiedDate, QFileDevice::FileModificationTime);
        dated.setFileTime(ModifiedDate, QFileDevice::FileBirthTime); // where the platform keeps one
    }
    // A failed rename or dating only shows a message box.
    if (failed)
        Desktop::messageBox(QStringLiteral("DownloadSocket Error<MP_Finalize>"));
    // The file is whole either way: the transfer ends.
    m_ownsTarget = false;
    MP_Initialize();
    emit Error();
}
