#pragma once

#include <QString>

// Names the program makes for files and folders (writer and title folders,
// episode and PDF file names, template results) pass through here, so that
// whatever a page, an API answer or a template puts into them, the result is
// one harmless path component.
namespace SafeName {

// The name as one path component that the file system accepts and that
// cannot climb out of its folder.
QString component(const QString &name);

// True when path, once cleaned, lies strictly inside folder.
bool isInside(const QString &folder, const QString &path);

} // namespace SafeName
