#pragma once

#include <QString>

// Captions and status texts of the download tab that more than one handler
// writes.
namespace DownloadTexts {

inline const QString DoneMark = QStringLiteral("✓");
inline const QString DownloadCaption = QStringLiteral("ダウンロード");
inline const QString CancelCaption = QStringLiteral("キャンセル");
inline const QString BatchCaption = QStringLiteral("一括ダウンロード");
inline const QString Finished = QStringLiteral("ダウンロード終了");
inline const QString BatchFinished = QStringLiteral("一括ダウンロード完了");
inline const QString ErrorPrefix = QStringLiteral("エラー ");

// A queued text no lookup can use: the batch passes over it, a single
// "リスト取得" takes its row out of the queue. Both name the text.
inline QString skippedInBatch(const QString &text)
{
    return QStringLiteral("Nコードまたはアドレスとして読めないため飛ばしました: ") + text;
}
inline QString leftQueue(const QString &text)
{
    return QStringLiteral("Nコードまたはアドレスとして読めないため順番待ちリストから外しました: ") + text;
}

} // namespace DownloadTexts
