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

} // namespace DownloadTexts
